#pragma once
// A small shop driven through the same logic saves, settlements and
// removals the windows call, without gtest: the year test, the round trips
// and the crash driver share it. It seeds the shop, performs one bill of any
// kind on request, and runs a seeded pseudo-random stretch of months whose
// every action picks only what the database says is in stock or open, so a
// refusal is the logic's own word (counted, never an error of the driver).
#include "kit/db/currency.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/paymode.h"
#include "purchase/logic/settle.h"
#include "rebate/logic/supplier_pp.h"
#include "sales/logic/sales_save.h"
#include "support/logic/billdrafts.h"

#include <QDate>
#include <QMap>
#include <QStringList>

#include <functional>
#include <random>

class Db;

namespace shop {

using namespace Qt::StringLiterals;

inline const QString Store = u"总仓"_s;
inline const QString Branch = u"分店"_s;
inline const QString Customer = u"王五"_s;
inline const QString Admin = u"系统管理员"_s;

class ShopDriver {
public:
    // `computerName` keys the drafts: two drivers on one database (or a
    // driver after a killed one) keep their draft lines apart.
    explicit ShopDriver(Db& db, QString computerName = u"PC-A"_s);

    // Warehouses 总仓 and 分店, suppliers 甲 and 乙, customers, two employees,
    // phones P1..P3 (serials) and accessories G1..G3, nothing in stock.
    void seedShop();

    // ---- One bill of each kind, saved as its window saves it -----------------
    QString receive(const QString& supplier, const QList<Goods>& goods, const Pay& pay, const QDate& date,
                    const QString& warehouse = Store);
    QString returnToSupplier(const QString& supplier, const QList<Goods>& goods, const Pay& pay,
                             const QDate& date, const QString& warehouse = Store);
    QString sell(const QList<Goods>& goods, const Pay& pay, const QDate& date,
                 const QString& customer = Customer, const QString& warehouse = Store);
    // The header of a sale at the counter of this computer, as its window fills
    // it, with the next numbers of `date`.
    SalesHeader salesHeader(const Pay& pay, const QDate& date, const QString& customer = Customer,
                            const QString& warehouse = Store);
    // Lines carry the sale's salesman and shipping warehouse.
    QString takeBack(const QString& sale, const QList<Goods>& goods, const Pay& pay, const QDate& date,
                     const QString& customer = Customer, const QString& warehouse = Store,
                     const QString& salesman = u"李四"_s);
    // Enters a serial or goods code at the point of sale; a goods item held
    // from several suppliers takes the first holding offered. Returns the
    // refusal text, empty when the line was added.
    QString enter(const QString& saleNo, const QString& entry, const QString& warehouse = Store);
    std::optional<QString> hold(const QString& saleNo, const QDate& date, const QString& warehouse = Store);
    QString checkout(const QString& saleNo, const QDate& date, const QString& warehouse = Store);
    QString transfer(const QList<Goods>& goods, const QDate& date, const QString& from = Store,
                     const QString& to = Branch);
    // Counts the holding of the goods item from the supplier in the warehouse.
    QString stocktake(const QString& code, const QString& supplier, qint64 counted, const QDate& date,
                      const QString& warehouse = Store);
    // The same in two steps, with the shop going on between them: the picker
    // lists the holding (its book quantity and the newest place in the save
    // order, in one reading) and the dialog writes the counted quantity as a
    // draft line under `computerName`'s key; returns the line, 0 when the
    // holding is not there. saveCount saves that line later.
    qint64 listCount(const QString& code, const QString& supplier, qint64 counted, const QDate& date,
                     const QString& warehouse, const QString& computerName);
    QString saveCount(qint64 line, const QDate& date, const QString& warehouse, const QString& computerName);
    Settled settle(SettleKind kind, const QString& billNo, Currency amount, const QDate& date);
    // A supplier's price protection of `qty` units from `oldPrice` to
    // `newPrice`, or (`protection` false) its rebate of `each` a unit.
    QString supplierPp(bool protection, const QString& supplier, const PpGoods& goods, Currency oldPrice,
                       Currency each, qint64 qty, const Pay& pay, const QDate& date);
    PpBillHeader ppHeader(const BillSeries& series, const BillSeries& records, const QString& party,
                          const Pay& pay, const QDate& date);
    // A repair order taken in, charged and picked up; returns its number.
    QString repair(const QString& serial, const QString& code, Currency prepaid, Currency charge,
                   const QDate& date);
    void payroll(const QDate& date);

    // Called right before a bill's save, settlement or a count's save, once
    // its header and drafts are written: what is counted from there is the
    // save alone.
    std::function<void()> beforeSave;

    // ---- A pseudo-random shop life --------------------------------------------
    // Called with the action's name before it runs (the crash driver records
    // what is in flight) and after it ran (the tests check the shop).
    std::function<void(const char* action)> beforeAction;
    std::function<void(const char* action)> afterAction;

    // Months of business from `first`: each day a few actions of every kind,
    // the month's pay on its last day.
    void runMonths(std::mt19937& rng, const QDate& first, int months, int actionsPerDay = 4);
    // One action of a kind chosen at random, dated `date`.
    void randomAction(std::mt19937& rng, const QDate& date);
    // One action of the named kind ("point of sale", ...), dated `date`;
    // false when there is no such kind.
    bool randomActionOf(std::mt19937& rng, const QDate& date, const QString& kind);

    // When above 0, a bill of a random action whose lines carry no serial is
    // dated up to that many days before the day given, at random: goods may
    // be dated freely, so such bills come out of their save order. Bills of
    // handsets keep the day given, and a sales return is never dated before
    // its sale.
    int backDating = 0;

    // Actions run and refused (SaveRefused) by kind; "skipped" counts an
    // action that found nothing to act on.
    QMap<QString, int> done, refused, skipped;

    // ---- Replaying what was saved -----------------------------------------------
    // A bill saved by this driver, as a step that saves it again on another
    // driver: `save` gets the number there of the bill it refers to (the sale
    // taken back, the bill settled) and returns the new bill's number.
    struct Step {
        QString mark;     // the kind as the movement history names it, "settle" for a settlement,
                          // "pp" for a supplier's price protection or rebate, "list" for a
                          // count's listing (its number a name for the line, which its save
                          // refers to)
        QString billNo;   // its number here
        QString refersTo; // the number here of the bill it refers to, empty when none
        std::function<QString(ShopDriver& other, const QString& refersTo)> save;
    };
    // When set, every receipt, purchase return, sale (the point of sale's
    // too), sales return, transfer, stocktaking and settlement saved is
    // appended to it.
    QList<Step>* journal = nullptr;
    // Saves the steps on this driver, in order, each reference mapped to the
    // number its bill got here.
    void replay(const QList<Step>& steps);
    // One action drawn at random among the bills that move stock and the
    // settlements (no removal, price protection, repair or pay).
    void randomStockAction(std::mt19937& rng, const QDate& date);
    // Up to `actions` such actions from `from` on, three a day, one in
    // `protectionOneIn` (none for 0) a supplier's price protection or
    // rebate instead; stops before an action once `enough` says so.
    void randomStockDays(std::mt19937& rng, const QDate& from, int actions, int protectionOneIn,
                         const std::function<bool()>& enough = {});

    // ---- A second computer on the same file -----------------------------------
    // Called with the date before each random action: a second computer
    // starts its bills then.
    std::function<void(const QDate& date)> beforeDatedAction;
    // This driver as another computer entering bills beside the one running
    // the year. Before that one's action it starts bills (receipt, purchase
    // return, sale, transfer, stocktaking, supplier rebate) under the numbers
    // that one is about to save; after it, each bill is saved (bumped to the
    // next free number), left as drafts (a program killed mid-entry) or moved
    // to the next day's number (a date change), where drafts of an earlier
    // opening under this computer's key may wait and join it. Counted under
    // "second computer" in done, refused and skipped.
    void startRivalBills(std::mt19937& rng, const QDate& date);
    void finishRivalBills(std::mt19937& rng);

private:
    QList<qint64> drafts(QStringView table, QStringView priceColumn, const QString& no,
                         const QList<Goods>& goods, const QString& extraColumns = {},
                         const QVariantList& extra = {});
    template <typename Header>
    Header purchaseHeader(const BillSeries& bills, const BillSeries& records, const QDate& date,
                          const QString& supplier, const QString& warehouse, const Pay& pay);
    void act(const char* name, const std::function<bool()>& run);
    void saving() {
        if (beforeSave)
            beforeSave();
    }
    // A count's draft line as the picker lists the holding and the dialog
    // writes it; 0 when the holding is not there.
    qint64 countDraft(const QString& code, const QString& supplier, qint64 counted, const QDate& date,
                      const QString& warehouse, const QString& computerName);

    using Action = bool (ShopDriver::*)(std::mt19937&, const QDate&);
    struct Named {
        const char* name;
        Action run;
        int times; // in a month
    };
    static const QList<Named>& actions();

    // The random actions; false when there was nothing to act on.
    bool randomReceipt(std::mt19937& rng, const QDate& date);
    bool randomPurchaseReturn(std::mt19937& rng, const QDate& date);
    bool randomSale(std::mt19937& rng, const QDate& date);
    bool randomPos(std::mt19937& rng, const QDate& date);
    bool randomSalesReturn(std::mt19937& rng, const QDate& date);
    bool randomTransfer(std::mt19937& rng, const QDate& date);
    bool randomStocktake(std::mt19937& rng, const QDate& date);
    bool randomSettlement(std::mt19937& rng, const QDate& date);
    bool randomSupplierPp(std::mt19937& rng, const QDate& date);
    bool randomCustomerPp(std::mt19937& rng, const QDate& date);
    bool randomRepair(std::mt19937& rng, const QDate& date);
    bool randomRemoval(std::mt19937& rng, const QDate& date);
    QList<Goods> pickStock(std::mt19937& rng, const QString& warehouse, const QString& supplier,
                           int maxLines);
    // The day a random bill of the goods is dated, as backDating says, never
    // before `earliest`.
    QDate datedFor(std::mt19937& rng, const QList<Goods>& goods, const QDate& date, const QDate& earliest = {});
    Pay randomPay(std::mt19937& rng, Currency total);

    struct RivalBill {
        int kind = 0; // index into the rival kinds
        QString billNo;
        QDate date;
        QString party; // the supplier of a return or rebate
        bool moved = false;
    };
    void startRivalBill(std::mt19937& rng, int kind, const QDate& date);
    void saveRivalBill(const RivalBill& bill);
    QList<RivalBill> rivalBills_;

    Db& db_;
    QString pc_;
    qint64 serialNo_ = 0;
};

} // namespace shop
