#include "payroll/logic/payroll.h"

#include "kit/db/moneysum.h"

#include <QList>

using namespace Qt::StringLiterals;

QString PayMonth(int year, int month) {
    return u"%1-%2"_s.arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

QString PayMonth(const QDate& date) {
    return PayMonth(date.year(), date.month());
}

bool PayrollExists(Db& db, const QString& month) {
    return db.count(u"select count(*) as YF_Count from ygz where yf=?"_s, {month}) > 0;
}

namespace {

struct PayLine {
    QString gh, xm;
    Currency jbgz, btgz, jcje, tcje;
    Currency total() const { return jbgz + btgz + jcje + tcje; }
};

// The employee's bonus and penalty entries of the month, summed exactly:
// a sum of the stored REALs drifts from it once amounts are large.
Currency bonusSum(Db& db, const QString& month, const QString& employeeNo) {
    return SumMoney(db, u"select je from ygz_jc_info where gh=? and rq=?"_s, {employeeNo, month});
}

// An amount that would take the employee's entries of the month, the
// month's line of the employee or the month's totals past what the file
// keeps is refused (MoneyOverflow) before the first write.
void refusePayrollPastRange(Db& db, const QString& month, const QString& employeeNo, Currency amount) {
    (bonusSum(db, month, employeeNo) + amount).stored();
    const std::optional<Row> line =
        db.first(u"select jcje,hjje from ygz_info where yf=? and gh=?"_s, {month, employeeNo});
    if (!line)
        return;
    (line->money(u"jcje") + amount).stored();
    (line->money(u"hjje") + amount).stored();
    if (const std::optional<Row> totals = db.first(u"select jcje,hjje from ygz where yf=?"_s, {month})) {
        (totals->money(u"jcje") + amount).stored();
        (totals->money(u"hjje") + amount).stored();
    }
}

// Adds the amount to the bonus and total of the month's line of the
// employee and to the month's totals row; nothing when the employee has no
// line in the month.
void addToPayroll(Db& db, const QString& month, const QString& employeeNo, Currency amount) {
    const std::optional<Row> line =
        db.first(u"select id from ygz_info where yf=? and gh=?"_s, {month, employeeNo});
    if (!line)
        return;
    AddToMoney(db, u"ygz_info", u"id", line->value(u"id"), {{u"jcje", amount}, {u"hjje", amount}});
    AddToMoney(db, u"ygz", u"yf", month, {{u"jcje", amount}, {u"hjje", amount}});
}

} // namespace

void GeneratePayroll(Db& db, const QString& month) {
    Transaction tx(db);
    // Every line and the totals are worked out, and refused past what the
    // file keeps, before the month's earlier payroll goes.
    QList<PayLine> lines;
    PayLine sum;
    const Result staff = db.query(u"select gh,xm,jbgz,btgz from ygxx"_s);
    for (const Row& e : staff.rows) {
        PayLine l;
        l.gh = e.text(u"gh");
        l.xm = e.text(u"xm");
        l.jbgz = e.money(u"jbgz");
        l.btgz = e.money(u"btgz");
        l.jcje = bonusSum(db, month, l.gh).stored();
        // Commission rows name the salesman, not the number.
        l.tcje =
            SumMoney(db, u"select ztcje from ygz_tc_info where jsr=? and yf=?"_s, {l.xm, month}).stored();
        l.total().stored();
        sum.jbgz += l.jbgz;
        sum.btgz += l.btgz;
        sum.jcje += l.jcje;
        sum.tcje += l.tcje;
        lines.append(l);
    }
    for (const Currency c : {sum.jbgz, sum.btgz, sum.jcje, sum.tcje, sum.total()})
        c.stored();

    db.exec(u"delete from ygz where yf=?"_s, {month});
    db.exec(u"delete from ygz_info where yf=?"_s, {month});
    for (const PayLine& l : lines)
        db.exec(u"insert into ygz_info (yf,gh,xm,jbgz,btgz,jcje,tcje,hjje) values (?,?,?,?,?,?,?,?)"_s,
                {month, l.gh, l.xm, bindable(l.jbgz), bindable(l.btgz), bindable(l.jcje), bindable(l.tcje),
                 bindable(l.total())});
    // The exact sum of the lines, not a sum of the stored REALs.
    db.exec(u"insert into ygz (yf,jbgz,btgz,jcje,tcje,hjje) values (?,?,?,?,?,?)"_s,
            {month, bindable(sum.jbgz), bindable(sum.btgz), bindable(sum.jcje), bindable(sum.tcje),
             bindable(sum.total())});
    tx.commit();
}

void DeletePayrollMonth(Db& db, const QString& month) {
    Transaction tx(db);
    db.exec(u"delete from ygz_info where yf=?"_s, {month});
    db.exec(u"delete from ygz where yf=?"_s, {month});
    tx.commit();
}

qint64 AddBonusEntry(Db& db, const BonusEntry& entry) {
    const QString month = PayMonth(entry.date);
    Transaction tx(db);
    refusePayrollPastRange(db, month, entry.employeeNo, entry.amount);
    db.exec(u"insert into ygz_jc_info (rq,jcrq,gh,je,jcsy,czy) values (?,?,?,?,?,?)"_s,
            {month, entry.date.toString(u"yyyy-MM-dd"_s), entry.employeeNo, bindable(entry.amount),
             entry.reason.trimmed(), entry.operatorName});
    const qint64 id = db.lastInsertId();
    addToPayroll(db, month, entry.employeeNo, entry.amount);
    tx.commit();
    return id;
}

void DeleteBonusEntry(Db& db, qint64 id) {
    Transaction tx(db);
    const std::optional<Row> entry = db.first(u"select rq,gh,je from ygz_jc_info where id=?"_s, {id});
    if (!entry)
        return;
    const QString month = entry->text(u"rq");
    const QString employeeNo = entry->text(u"gh");
    const Currency amount = -entry->money(u"je");
    refusePayrollPastRange(db, month, employeeNo, amount);
    db.exec(u"delete from ygz_jc_info where id=?"_s, {id});
    addToPayroll(db, month, employeeNo, amount);
    tx.commit();
}
