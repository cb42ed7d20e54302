#pragma once
// The condition a search dialog or an enquiry builds from its criteria: one
// piece per filled criterion, joined with "and", with every typed value bound
// to a `?` mark rather than written into the text. A quote in a value is then
// simply looked for; % and _ typed into a fuzzy value keep working as
// wildcards. Columns and operators come from the window's own description,
// never from input.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

enum class MatchMode { Fuzzy, Exact };
// What an empty input of a text criterion does: nothing (the dictionaries),
// or match like any other value (the bill searches, where the one chosen
// criterion always applies).
enum class EmptyInput { Skip, Match };

struct SearchCondition {
    QString where; // without the leading "and"; empty when nothing was asked
    QVariantList params;
    bool isEmpty() const { return where.isEmpty(); }
};

class SearchWhereBuilder {
public:
    explicit SearchWhereBuilder(MatchMode mode = MatchMode::Fuzzy) : mode_(mode) {}

    // Fuzzy: column like '%value%'; exact: column = 'value'. The value is the
    // trimmed input as typed; an empty one adds nothing unless told.
    SearchWhereBuilder& text(const QString& column, const QString& input,
                             EmptyInput empty = EmptyInput::Skip);
    // The same for a serial column: the input in any writing finds the
    // handset under whichever writing the shop keeps it (app/logic/serials.h);
    // fuzzy: a part of its one form.
    SearchWhereBuilder& serial(const QString& column, const QString& input);
    // column = value whatever the mode (a choice from a fixed list); the
    // trimmed input, an empty one adds nothing.
    SearchWhereBuilder& equals(const QString& column, const QString& input);
    // column between 'from' and 'to', dates as yyyy-mm-dd; the mode does not apply.
    SearchWhereBuilder& dateRange(const QString& column, const QDate& from, const QDate& to);
    // column <op> amount, op one of = <> > < >= <=, the amount a number
    // (bindable money or an integer); an empty op adds nothing. Throws
    // std::invalid_argument for any other op.
    SearchWhereBuilder& compare(const QString& column, const QString& op, const QVariant& amount);

    SearchCondition result() const;

private:
    MatchMode mode_;
    QString pieces_;
    QVariantList params_;
};

// The list's query: the select text, then "where" with the condition and the
// list's fixed conditions joined with "and", then the order clause. With no
// condition and no fixed condition it is the unfiltered select.
QString FilteredQuery(const QString& select, const QString& where, const QStringList& fixed,
                      const QString& order);

// Keeps the condition of the last search in SearchWhere and SearchParams.
void SetSearchWhere(const SearchCondition& condition);
