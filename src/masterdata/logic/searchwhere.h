#pragma once
// The condition a search dialog builds from its criteria: one piece per
// filled criterion, joined with "and", with every typed value bound to a `?`
// mark rather than written into the text. A quote in a value is then simply
// looked for; % and _ typed into a fuzzy value keep working as wildcards.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

enum class MatchMode { Fuzzy, Exact };

struct SearchCondition {
    QString where; // without the leading "and"; empty when nothing was asked
    QVariantList params;
    bool isEmpty() const { return where.isEmpty(); }
};

class SearchWhereBuilder {
public:
    explicit SearchWhereBuilder(MatchMode mode = MatchMode::Fuzzy) : mode_(mode) {}

    // Fuzzy: column like '%value%'; exact: column = 'value'. The value is the
    // trimmed input as typed; an empty one adds nothing.
    SearchWhereBuilder& text(const QString& column, const QString& input);
    // column between 'from' and 'to', dates as yyyy-mm-dd; the mode does not apply.
    SearchWhereBuilder& dateRange(const QString& column, const QDate& from, const QDate& to);
    // column <op> amount, op one of = <> > < >= <=; an empty op adds nothing.
    // Throws std::invalid_argument for any other op.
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
