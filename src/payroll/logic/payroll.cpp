#include "payroll/logic/payroll.h"

#include "kit/db/moneysum.h"

#include <QList>

#include <functional>
#include <optional>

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

// The figure `figure` works out, when the file keeps it exactly; otherwise
// the refusal names whose figure it is (`whose`), which (`name`) and its
// amount, unless it is past even what can be computed.
Currency kept(const std::function<Currency()>& figure, const QString& whose, const QString& name,
              const QString& advice) {
    std::optional<Currency> amount;
    try {
        amount = figure();
    } catch (const MoneyOverflow&) {
    }
    if (amount && amount->storable())
        return *amount;
    throw MoneyOverflow(whose + u"的"_s + name + (amount ? u" "_s + amount->toString() + u" "_s : QString()),
                        advice);
}

QString employeeOfMonth(const QString& name, const QString& employeeNo, const QString& month) {
    return u"员工〖%1〗（工号 %2）%3月"_s.arg(name, employeeNo, month);
}

QString wholeMonth(const QString& month) {
    return u"%1月全体员工"_s.arg(month);
}

// The employee's name for a refusal: the employee list's, else the one on
// the month's line, else none.
QString employeeName(Db& db, const QString& employeeNo, const QString& month) {
    QString name = db.scalar(u"select xm from ygxx where gh=?"_s, {employeeNo}).toString();
    if (name.isEmpty())
        name = db.scalar(u"select xm from ygz_info where yf=? and gh=?"_s, {month, employeeNo}).toString();
    return name;
}

// The employee's bonus and penalty entries of the month, summed exactly:
// a sum of the stored REALs drifts from it once amounts are large.
Currency bonusSum(Db& db, const QString& month, const QString& employeeNo) {
    return SumMoney(db, u"select je from ygz_jc_info where gh=? and rq=?"_s, {employeeNo, month});
}

// An amount that would take the employee's entries of the month, the
// month's line of the employee or the month's totals past what the file
// keeps is refused (MoneyOverflow, naming the employee and the figure)
// before the first write.
void refusePayrollPastRange(Db& db, const QString& month, const QString& employeeNo, Currency amount,
                            const QString& advice) {
    const QString whose = employeeOfMonth(employeeName(db, employeeNo, month), employeeNo, month);
    kept([&] { return bonusSum(db, month, employeeNo) + amount; }, whose, u"奖惩金额合计"_s, advice);
    const std::optional<Row> line =
        db.first(u"select jcje,hjje from ygz_info where yf=? and gh=?"_s, {month, employeeNo});
    if (!line)
        return;
    kept([&] { return line->money(u"jcje") + amount; }, whose, u"奖惩金额"_s, advice);
    kept([&] { return line->money(u"hjje") + amount; }, whose, u"合计金额"_s, advice);
    if (const std::optional<Row> totals = db.first(u"select jcje,hjje from ygz where yf=?"_s, {month})) {
        kept([&] { return totals->money(u"jcje") + amount; }, wholeMonth(month), u"奖惩金额合计"_s, advice);
        kept([&] { return totals->money(u"hjje") + amount; }, wholeMonth(month), u"合计金额"_s, advice);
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
    db.nameSave(u"生成%1的工资"_s.arg(month));
    // Every line and the totals are worked out, and refused past what the
    // file keeps, before the month's earlier payroll goes.
    const QString advice = u"工资表没有生成，请检查员工的基本工资、补贴工资、奖惩金额和销售提成。"_s;
    QList<PayLine> lines;
    const Result staff = db.query(u"select gh,xm,jbgz,btgz from ygxx order by gh,id"_s);
    for (const Row& e : staff.rows) {
        PayLine l;
        l.gh = e.text(u"gh");
        l.xm = e.text(u"xm");
        const QString whose = employeeOfMonth(l.xm, l.gh, month);
        l.jbgz = kept([&] { return e.money(u"jbgz"); }, whose, u"基本工资"_s, advice);
        l.btgz = kept([&] { return e.money(u"btgz"); }, whose, u"补贴工资"_s, advice);
        l.jcje = kept([&] { return bonusSum(db, month, l.gh); }, whose, u"奖惩金额"_s, advice);
        // Commission rows name the salesman, not the number.
        l.tcje = kept([&] { return SumMoney(db, u"select ztcje from ygz_tc_info where jsr=? and yf=?"_s, {l.xm, month}); },
                      whose, u"提成金额"_s, advice);
        kept([&] { return l.total(); }, whose, u"合计金额"_s, advice);
        lines.append(l);
    }
    const auto column = [&](Currency PayLine::*part, const QString& name) {
        return kept(
            [&] {
                Currency sum;
                for (const PayLine& l : lines)
                    sum += l.*part;
                return sum;
            },
            wholeMonth(month), name, advice);
    };
    PayLine sum;
    sum.jbgz = column(&PayLine::jbgz, u"基本工资合计"_s);
    sum.btgz = column(&PayLine::btgz, u"补贴工资合计"_s);
    sum.jcje = column(&PayLine::jcje, u"奖惩金额合计"_s);
    sum.tcje = column(&PayLine::tcje, u"提成金额合计"_s);
    kept([&] { return sum.total(); }, wholeMonth(month), u"合计金额"_s, advice);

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
    db.nameSave(u"删除%1的工资"_s.arg(month));
    db.exec(u"delete from ygz_info where yf=?"_s, {month});
    db.exec(u"delete from ygz where yf=?"_s, {month});
    tx.commit();
}

qint64 AddBonusEntry(Db& db, const BonusEntry& entry) {
    const QString month = PayMonth(entry.date);
    const QString advice = u"奖惩信息没有保存，请检查奖惩金额。"_s;
    Transaction tx(db);
    db.nameSave(u"保存奖惩记录"_s);
    kept([&] { return entry.amount; },
         u"员工〖%1〗（工号 %2）"_s.arg(employeeName(db, entry.employeeNo, month), entry.employeeNo),
         u"奖惩金额"_s, advice);
    refusePayrollPastRange(db, month, entry.employeeNo, entry.amount, advice);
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
    db.nameSave(u"删除奖惩记录"_s);
    const std::optional<Row> entry = db.first(u"select rq,gh,je from ygz_jc_info where id=?"_s, {id});
    if (!entry)
        return;
    const QString month = entry->text(u"rq");
    const QString employeeNo = entry->text(u"gh");
    const Currency amount = -entry->money(u"je");
    refusePayrollPastRange(db, month, employeeNo, amount,
                           u"这条奖惩信息没有删除，请检查该员工这个月的其他奖惩金额。"_s);
    db.exec(u"delete from ygz_jc_info where id=?"_s, {id});
    addToPayroll(db, month, employeeNo, amount);
    tx.commit();
}
