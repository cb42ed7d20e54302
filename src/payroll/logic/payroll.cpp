#include "payroll/logic/payroll.h"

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

// Sums are read through the case form so that no rows read 0, and each is
// taken as money (rounded to four places).
Currency moneySum(Db& db, const QString& sql, const QVariantList& params) {
    const std::optional<Row> r = db.first(sql, params);
    return r ? r->money(r->columns().names().first()) : Currency();
}

struct PayLine {
    QString gh, xm;
    Currency jbgz, btgz, jcje, tcje;
    Currency total() const { return jbgz + btgz + jcje + tcje; }
};

// Adds the amount to the bonus and total of the month's line of the
// employee and to the month's totals row; nothing when the employee has no
// line in the month.
void addToPayroll(Db& db, const QString& month, const QString& employeeNo, Currency amount) {
    const std::optional<Row> line =
        db.first(u"select id,jcje,hjje from ygz_info where yf=? and gh=?"_s, {month, employeeNo});
    if (!line)
        return;
    db.exec(u"update ygz_info set jcje=?,hjje=? where id=?"_s,
            {bindable(line->money(u"jcje") + amount), bindable(line->money(u"hjje") + amount),
             line->value(u"id")});
    const std::optional<Row> totals = db.first(u"select id,jcje,hjje from ygz where yf=?"_s, {month});
    if (!totals)
        return;
    db.exec(u"update ygz set jcje=?,hjje=? where id=?"_s,
            {bindable(totals->money(u"jcje") + amount), bindable(totals->money(u"hjje") + amount),
             totals->value(u"id")});
}

} // namespace

void GeneratePayroll(Db& db, const QString& month) {
    Transaction tx(db);
    db.exec(u"delete from ygz where yf=?"_s, {month});
    db.exec(u"delete from ygz_info where yf=?"_s, {month});

    PayLine sum;
    const Result staff = db.query(u"select gh,xm,jbgz,btgz from ygxx"_s);
    for (const Row& e : staff.rows) {
        PayLine l;
        l.gh = e.text(u"gh");
        l.xm = e.text(u"xm");
        l.jbgz = e.money(u"jbgz");
        l.btgz = e.money(u"btgz");
        l.jcje = moneySum(db,
                          u"select (case when count(*)>0 then sum(je) else 0 end) as jcje from ygz_jc_info "
                          u"where gh=? and rq=?"_s,
                          {l.gh, month});
        // Commission rows name the salesman, not the number.
        l.tcje =
            moneySum(db,
                     u"select (case when count(*)>0 then sum(ztcje) else 0 end) as ztcje from ygz_tc_info "
                     u"where jsr=? and yf=?"_s,
                     {l.xm, month});
        db.exec(u"insert into ygz_info (yf,gh,xm,jbgz,btgz,jcje,tcje,hjje) values (?,?,?,?,?,?,?,?)"_s,
                {month, l.gh, l.xm, bindable(l.jbgz), bindable(l.btgz), bindable(l.jcje), bindable(l.tcje),
                 bindable(l.total())});
        sum.jbgz += l.jbgz;
        sum.btgz += l.btgz;
        sum.jcje += l.jcje;
        sum.tcje += l.tcje;
    }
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
    db.exec(u"insert into ygz_jc_info (rq,jcrq,gh,je,jcsy,czy) values (?,?,?,?,?,?)"_s,
            {month, entry.date.toString(u"yyyy-MM-dd"_s), entry.employeeNo, bindable(entry.amount),
             entry.reason.trimmed(), entry.operatorName});
    const qint64 id = db.lastInsertId();
    addToPayroll(db, month, entry.employeeNo, entry.amount);
    tx.commit();
    return id;
}

void DeleteBonusEntry(Db& db, qint64 id) {
    const std::optional<Row> entry = db.first(u"select rq,gh,je from ygz_jc_info where id=?"_s, {id});
    if (!entry)
        return;
    Transaction tx(db);
    db.exec(u"delete from ygz_jc_info where id=?"_s, {id});
    addToPayroll(db, entry->text(u"rq"), entry->text(u"gh"), -entry->money(u"je"));
    tx.commit();
}
