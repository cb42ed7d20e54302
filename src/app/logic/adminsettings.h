#pragma once
// The writes of the company, print-information and numbering-rule windows
// to the settings row, with the numbering rules' checks.
#include "kit/db/db.h"

#include <QString>

#include <optional>

struct CompanyInfo {
    QString name, legal, phone, address;
};
// The longest company name every shipped bill and list prints whole in its
// company memo, "制表单位：" before it included.
inline constexpr qsizetype MaxCompanyName = 40;
// The refusal of a trimmed company name longer than that, or nothing.
std::optional<QString> CompanyNameTooLong(const QString& name);
// Trims the four texts and writes them in one statement.
void SaveCompanyInfo(Db& db, const CompanyInfo& info);

enum class Agreement { Sales, Repair };
// Writes only the two columns of that agreement; the text is trimmed of
// blanks and line breaks at both ends (full-width spaces stay).
void SaveAgreement(Db& db, Agreement which, bool print, const QString& text);

struct NumberingRules {
    QString goodsLength, goodsPrefix; // as typed
    bool goodsAuto = false;
    QString staffLength, staffPrefix;
    bool staffAuto = false;
};
struct NumberingRefusal {
    QString text;
    bool warningIcon = false; // information otherwise
    QString focus;            // the box's objectName
};
// The first rule broken, in the window's order; a length that is not a
// whole number (pasted text) is refused as well.
std::optional<NumberingRefusal> CheckNumberingRules(const NumberingRules& rules);
// The message of a length box left holding more than 10, or nothing.
std::optional<QString> LengthTooLong(const QString& typed, bool goods);
// Checks, then writes the six columns; the refusal when one is broken.
std::optional<NumberingRefusal> SaveNumberingRules(Db& db, const NumberingRules& rules);
