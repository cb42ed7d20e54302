/*
 * Checks and stores what an administrator edits: the company texts, the two agreements and the
 * numbering rules for goods and staff. Each save opens a Transaction, calls nameSave, writes and
 * commits last. SaveNumberingRules runs CheckNumberingRules first and writes nothing when a rule
 * is broken. The length checks share wholeNumber, which sorts typed text into blank, not whole, or
 * a number.
 */
#include "app/logic/adminsettings.h"

#include "app/logic/settings.h"
#include "kit/text/blanks.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

std::optional<QString> CompanyNameTooLong(const QString& name) {
    // Characters as the operator sees them: one beyond the first plane (the
    // rarer ideographs) is one character, not the two halves that hold it,
    // and a letter with its accent is one, not two.
    qsizetype characters = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    // Each call moves to the end of the next character and returns that position, then -1 once the
    // text is used up, so an empty name counts 0.
    while (graphemes.toNextBoundary() > 0)
        ++characters;
    if (characters <= MaxCompanyName)
        return std::nullopt;
    return u"公司名称最多 %1 个字，单据和报表上印不下更长的名称；现在有 %2 个字，请改短后再试。"_s
        .arg(MaxCompanyName)
        .arg(characters);
}

void SaveCompanyInfo(Db& db, const CompanyInfo& info) {
    Transaction t(db);
    db.nameSave(u"保存公司信息"_s);
    // The subquery picks the row with the lowest id. In an empty table it yields null, no row
    // matches and nothing is written.
    db.exec(
        u"update baseset set gs_name=?, gs_fr=?, gs_dh=?, gs_dz=? where id=(select min(id) from baseset)"_s,
        {info.name.trimmed(), info.legal.trimmed(), info.phone.trimmed(), info.address.trimmed()});
    t.commit();
}

void SaveAgreement(Db& db, Agreement which, bool print, const QString& text) {
    const bool sales = which == Agreement::Sales;
    Transaction t(db);
    db.nameSave(u"保存协议内容"_s);
    WriteBaseSet(db, sales ? u"IsPrintSell" : u"IsPrintRepair", print ? 1 : 0);
    // Blanks and line breaks only: the full-width spaces that indent its first line stay.
    WriteBaseSet(db, sales ? u"Sellxyinfo" : u"Repairxyinfo", TrimBlanks(text));
    t.commit();
}

namespace {

// Gives nothing for blank text, -1 for text with anything but ASCII digits, otherwise the number
// capped at 1000: "007" gives 7, "-5" gives -1 and "5000" gives 1000.
std::optional<int> wholeNumber(const QString& typed) {
    const QString s = typed.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // isDigit also accepts digits of other scripts, such as full-width ones; the test against 127
    // refuses those.
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 127)
            return -1;
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    // toLongLong fails here only when the digits overflow, which counts as 1000 and so as too
    // long.
    return ok ? int(std::min<qlonglong>(n, 1000)) : 1000;
}

} // namespace

std::optional<QString> LengthTooLong(const QString& typed, bool goods) {
    const auto n = wholeNumber(typed);
    // Blank text and -1 both pass here; CheckNumberingRules refuses them when the rules are saved.
    if (n && *n > 10)
        return goods ? u"商品编号的自动编号位数最多只能到10位！"_s
                     : u"员工工号的自动编号位数最多只能到10位！"_s;
    return std::nullopt;
}

std::optional<NumberingRefusal> CheckNumberingRules(const NumberingRules& r) {
    // Each number's refusals, whole: no length, not whole, above 10, 0, prefix too long.
    struct Part {
        const QString& length;
        const QString& prefix;
        QString lengthBox, prefixBox;
        QString missing, notWhole, tooLong, zero, prefixTooLong;
    };
    const Part parts[] = {
        {r.goodsLength, r.goodsPrefix, u"Edtspbh_len"_s, u"Edtspbh_first"_s,
         u"请输入商品编号的自动编号位数！"_s, u"商品编号的自动编号位数必须为整数！"_s,
         u"商品编号的自动编号位数最多只能到10位！"_s, u"商品编号的自动编号位数不能为0！"_s,
         u"商品编号的编号前缀字符最多只能10个字符！"_s},
        {r.staffLength, r.staffPrefix, u"Edtyggh_len"_s, u"Edtyggh_first"_s,
         u"请输入员工工号的自动编号位数！"_s, u"员工工号的自动编号位数必须为整数！"_s,
         u"员工工号的自动编号位数最多只能到10位！"_s, u"员工工号的自动编号位数不能为0！"_s,
         u"员工工号的编号前缀字符最多只能10个字符！"_s},
    };
    for (const Part& p : parts) {
        const auto n = wholeNumber(p.length);
        // This test must come first, because the ones below dereference n.
        if (!n)
            return NumberingRefusal{p.missing, false, p.lengthBox};
        if (*n < 0)
            return NumberingRefusal{p.notWhole, false, p.lengthBox};
        if (*n > 10)
            return NumberingRefusal{p.tooLong, false, p.lengthBox};
        if (*n == 0)
            return NumberingRefusal{p.zero, true, p.lengthBox};
        if (p.prefix.trimmed().size() > 10)
            return NumberingRefusal{p.prefixTooLong, false, p.prefixBox};
    }
    return std::nullopt;
}

std::optional<NumberingRefusal> SaveNumberingRules(Db& db, const NumberingRules& r) {
    if (auto refusal = CheckNumberingRules(r))
        return refusal;
    Transaction t(db);
    db.nameSave(u"保存单据编号规则"_s);
    // Dereferencing is allowed because the check above has refused blank lengths; both numbers are
    // from 1 to 10 here.
    WriteBaseSet(db, u"spbh_len", *wholeNumber(r.goodsLength));
    WriteBaseSet(db, u"spbh_first", r.goodsPrefix.trimmed());
    WriteBaseSet(db, u"spbh_auto", r.goodsAuto ? 1 : 0);
    WriteBaseSet(db, u"yggh_len", *wholeNumber(r.staffLength));
    WriteBaseSet(db, u"yggh_first", r.staffPrefix.trimmed());
    WriteBaseSet(db, u"yggh_auto", r.staffAuto ? 1 : 0);
    t.commit();
    return std::nullopt;
}
