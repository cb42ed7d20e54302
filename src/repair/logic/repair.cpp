#include "repair/logic/repair.h"

#include "app/logic/serials.h"
#include "kit/db/saverefused.h"
#include "kit/text/serial.h"
#include "purchase/logic/billno.h"

using namespace Qt::StringLiterals;

bool FaultTypeAddMode = false;
bool RepairChargeAddMode = false;

namespace {

QString dateText(const QDate& d) {
    return d.toString(u"yyyy-MM-dd"_s);
}

// A charge line is taken only while its order is still in repair.
void refuseUnlessInRepair(Db& db, const QString& orderNo, const QString& refusal) {
    const QVariant state = db.scalar(u"select wxzt from wxd where wxdh=?"_s, {orderNo});
    if (state.isNull())
        throw SaveRefused(u"维修单“%1”已不存在，请刷新后再试。"_s.arg(orderNo));
    if (state.toString() == QStringView(PickedUp))
        throw SaveRefused(refusal);
}

// A charge is dated on or after the day its phone came in.
void refuseBeforeIntake(Db& db, const QString& orderNo, const QDate& date) {
    const QString intake = db.scalar(u"select sxrq from wxd where wxdh=?"_s, {orderNo}).toString().left(10);
    if (!intake.isEmpty() && dateText(date) < intake)
        throw SaveRefused(u"维修收费日期不能早于送修日期（%1），请重新选择日期！"_s.arg(intake));
}

// A phone is picked up on or after the day it came in and the day of its
// newest charge: a charge is never made after its phone was picked up.
void refusePickUpBefore(Db& db, const QString& orderNo, const QString& intakeDay, const QDate& date) {
    const QString day = dateText(date);
    const QString intake = intakeDay.left(10);
    if (!intake.isEmpty() && day < intake)
        throw SaveRefused(u"取机日期不能早于送修日期（%1），请重新选择日期！"_s.arg(intake));
    const QString charged =
        db.scalar(u"select max(substr(wxrq,1,10)) from wxdinfo where wxdh=?"_s, {orderNo}).toString();
    if (day < charged)
        throw SaveRefused(u"取机日期不能早于最后一笔维修收费的日期（%1），请重新选择日期！"_s.arg(charged));
}

void writeCharge(DataSet& lines, const RepairCharge& c) {
    lines.setValue(u"wxrq", dateText(c.date));
    lines.setValue(u"wxfy", bindable(c.fee));
    lines.setValue(u"wxr", c.repairer);
    lines.setValue(u"czy", c.operatorName);
    lines.setValue(u"wxxm", c.item);
}

} // namespace

QDate WarrantyEnd(const QDate& purchase, int months) {
    // addMonths keeps the day where the target month has it, else takes the month's last day.
    return purchase.addMonths(months);
}

QString WarrantyStatus(const QDate& purchase, int months, const QDate& intake) {
    if (!purchase.isValid() || intake >= WarrantyEnd(purchase, months))
        return QString::fromUtf16(OutOfWarranty);
    return QString::fromUtf16(InWarranty);
}

int WarrantyMonths(Db& db, const QString& goodsCode) {
    return static_cast<int>(db.scalar(u"select bxsj from kcxx where spbh=?"_s, {goodsCode}).toLongLong());
}

QString AppendFaultLines(const QString& description, const QStringList& picked) {
    QString text = description;
    for (const QString& type : picked) {
        const QString line = type + u"，"_s;
        if (text.split(u'\n').contains(line))
            continue;
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        text += line;
    }
    return text;
}

QString SaveRepairIntake(DataSet& orders, const RepairIntake& in) {
    Db& db = orders.db();
    Transaction t(db);
    // A phone sold here keeps the serial its sale names; another is taken
    // under the one the shop may know it by, or in its one form, and only
    // when a person can tell it from every other.
    QString serial = in.serial;
    if (!in.soldHere) {
        if (NormalSerial(in.serial).isEmpty())
            throw SaveRefused(u"请先输入要维修的手机串号！"_s);
        RefuseNewSerialFaults(db, {in.serial});
        serial = StoredSerial(db, in.serial);
    }
    const QString number = BumpBillNoIfTaken(db, RepairOrderNo, in.number);
    orders.append();
    orders.setValue(u"wxdh", number);
    orders.setValue(u"sxrq", dateText(in.intakeDate));
    orders.setValue(u"sxjsr", in.handler);
    orders.setValue(u"khmc", in.customer);
    orders.setValue(u"lxdh", in.phone);
    orders.setValue(u"spmc", in.goodsName);
    orders.setValue(u"peijian", in.accessories);
    orders.setValue(u"ys", in.colour);
    orders.setValue(u"ch_id", serial);
    if (in.purchaseDate.isValid())
        orders.setValue(u"gmrq", dateText(in.purchaseDate));
    if (in.soldHere) {
        orders.setValue(u"spbh", in.goodsCode);
        orders.setValue(u"sj", bindable(in.price));
        orders.setValue(u"chck", in.warehouse);
        orders.setValue(u"gmjsr", in.salesman);
        // The status on the sheet is that of the day the phone is taken in.
        orders.setValue(u"sfgb", WarrantyStatus(in.purchaseDate, in.warrantyMonths, in.intakeDate));
    } else {
        orders.setValue(u"sfgb", in.warrantyStatus);
    }
    orders.setValue(u"yswxfy", bindable(in.prepaid));
    orders.setValue(u"gzxx", in.faults);
    orders.setValue(u"wxzt", QString::fromUtf16(InRepair));
    orders.setValue(u"sxqk", in.soldHere ? u"售后维修"_s : u"客户送修"_s);
    orders.setValue(u"bz", in.remark);
    orders.setValue(u"wxzfy", bindable(Currency()));
    orders.post();
    t.commit();
    return number;
}

void AddRepairCharge(DataSet& lines, const QString& orderNo, const RepairCharge& charge) {
    Transaction t(lines.db());
    lines.db().nameSave(u"保存维修单“%1”的收费记录"_s.arg(orderNo));
    refuseUnlessInRepair(lines.db(), orderNo, u"该维修单客户已取机结算，不能再收费！"_s);
    refuseBeforeIntake(lines.db(), orderNo, charge.date);
    lines.append();
    lines.setValue(u"wxdh", orderNo);
    writeCharge(lines, charge);
    lines.post();
    t.commit();
}

void EditRepairCharge(DataSet& lines, const RepairCharge& charge) {
    Transaction t(lines.db());
    lines.db().nameSave(u"修改维修单“%1”的收费记录"_s.arg(lines.currentRow().text(u"wxdh")));
    refuseUnlessInRepair(lines.db(), lines.currentRow().text(u"wxdh"),
                         u"该维修单客户已取机结算，不能再修改！"_s);
    refuseBeforeIntake(lines.db(), lines.currentRow().text(u"wxdh"), charge.date);
    lines.edit();
    writeCharge(lines, charge);
    lines.post();
    t.commit();
}

void RemoveRepairCharge(DataSet& lines) {
    Transaction t(lines.db());
    lines.db().nameSave(u"删除维修单“%1”的收费记录"_s.arg(lines.currentRow().text(u"wxdh")));
    // The settled total is the sum of the lines as they were: none may go after it.
    refuseUnlessInRepair(lines.db(), lines.currentRow().text(u"wxdh"),
                         u"该维修单客户已取机结算，不能再删除！"_s);
    lines.removeCurrent();
    t.commit();
}

PickUpFigures ReadPickUpFigures(Db& db, const QString& orderNo, Currency prepaid) {
    PickUpFigures f;
    f.prepaid = prepaid;
    // Each line is an amount of four places; their sum is exact.
    for (const Row& r : db.query(u"select wxfy from wxdinfo where wxdh=?"_s, {orderNo}).rows)
        f.total += r.money(u"wxfy");
    return f;
}

QString BalanceHint(Currency balance) {
    if (balance > Currency())
        return u"需退还〖%1〗元！"_s.arg(balance.toString2());
    if (balance < Currency())
        return u"需再补交〖%1〗元！"_s.arg((-balance).toString2());
    return {};
}

QString PickUpQuestion(const PickUpFigures& f) {
    const QString total = f.total.toString2(), prepaid = f.prepaid.toString2();
    const Currency b = f.balance();
    if (b > Currency())
        return u"总维修费【%1】元，预收维修费〖%2〗元，需退还顾客〖%3〗元，是否确认？"_s.arg(total, prepaid,
                                                                                             b.toString2());
    if (b < Currency())
        return u"总维修费【%1】元，预收维修费〖%2〗元，需再补交〖%3〗元，是否确认？"_s.arg(total, prepaid,
                                                                                           (-b).toString2());
    return u"总维修费【%1】元，预收维修费〖%2〗元，结余金额 0.00 元，是否确认？"_s.arg(total, prepaid);
}

PickUpFigures SettlePickUp(Db& db, qint64 id, const QDate& date, const QString& handler,
                           std::optional<Currency> confirmedTotal) {
    Transaction t(db);
    const auto order = db.first(u"select wxdh,yswxfy,wxzt,sxrq from wxd where id=?"_s, {id});
    if (!order)
        throw SaveRefused(u"该维修单已不存在，请刷新后再试。"_s);
    db.nameSave(u"维修单“%1”的取机结算"_s.arg(order->text(u"wxdh")));
    if (order->text(u"wxzt") != QStringView(InRepair))
        throw SaveRefused(u"该维修单已经修完，客户已取机结算！"_s);
    refusePickUpBefore(db, order->text(u"wxdh"), order->text(u"sxrq"), date);
    const PickUpFigures f = ReadPickUpFigures(db, order->text(u"wxdh"), order->money(u"yswxfy"));
    // Another computer changed the charges since they were shown: the balance
    // the operator agreed to is no longer the one that would be written.
    if (confirmedTotal && *confirmedTotal != f.total)
        throw SaveRefused(
            u"该维修单的收费记录刚被另一台电脑改动过，总维修费现为【%1】元。请退出后重新进行取机结算！"_s.arg(
                f.total.toString2()));
    // Only while still in repair: a second settlement elsewhere changes nothing.
    const int changed = db.exec(u"update wxd set qjrq=?, qjjsr=?, wxzfy=?, wxzt=? where id=? and wxzt=?"_s,
                                {dateText(date), handler, bindable(f.total), QString::fromUtf16(PickedUp), id,
                                 QString::fromUtf16(InRepair)});
    if (changed != 1)
        throw SaveRefused(u"该维修单已经修完，客户已取机结算！"_s);
    t.commit();
    return f;
}

void RemoveRepairOrder(DataSet& orders) {
    Db& db = orders.db();
    Transaction t(db);
    db.nameSave(u"删除维修单“%1”"_s.arg(orders.currentRow().text(u"wxdh")));
    db.write(u"delete from wxdinfo where wxdh=?"_s, {orders.currentRow().value(u"wxdh")});
    orders.removeCurrent();
    t.commit();
}
