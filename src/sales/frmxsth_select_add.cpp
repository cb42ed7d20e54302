/*
 * Takes one line of a return from a sold, staged or draft row into the dialog and back out to a
 * dataset. SoldLineOf and PickedLineOf build the values, fillSold shows them, and ok() checks them
 * and either appends a staged line or edits the current row. Three global flags choose the mode;
 * the opener sets them and done() clears them. ReturnableRow ties a line to its sale again each
 * time it is edited, so the quantity limit is the one in the database at that moment.
 */
#include "sales/frmxsth_select_add.h"

#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/lineform.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "sales/frmxssp_select_xsinfo.h"
#include "sales/logic/paidprice.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

QString XsthPickBillNo;
QString XsthPickCustomer;
bool XsthAddFromPicker = false;
bool XsthEditFromPicker = false;
bool XsthEditFromBill = false;

// The key joins the return number with this computer's name. chosenAlready looks up draft lines by
// the same key, so it sees this computer's draft of this return.
QString SalesReturnDraftKey() {
    return DraftKey(XsthPickBillNo, LocalComputerName());
}

SoldLineValues SoldLineOf(const Row& sold) {
    SoldLineValues v;
    v.goods = StockLineValuesOf(sold);
    v.goods.available = sold.integer(u"sl");
    // A refund gives back what was paid, after any discount at the till.
    v.goods.price = PriceBoxText(PaidUnitPrice(DM->db(), sold));
    v.goods.serial = sold.text(u"ch_id");
    v.salesman = sold.text(u"xsjsr");
    v.saleNo = sold.text(u"xsid");
    v.warehouse = sold.text(u"chck");
    // Kept so that the staged line can name its exact row later, instead of being matched by
    // customer, goods and sale number.
    v.soldRow = sold.integer(u"id");
    return v;
}

// Price, quantity and serial come from the line itself, while salesman, sale number, warehouse and
// limit are read afresh from the sale. If a line was staged with 2 pieces and its sale now holds
// 1, the dialog opens with quantity 2 and limit 1, and ok() refuses until the quantity is lowered.
SoldLineValues PickedLineOf(const Row& line, const QString& priceColumn, const QString& saleNoColumn) {
    SoldLineValues v;
    v.goods = StockLineValuesOf(line);
    v.goods.price = PriceBoxText(line.money(priceColumn));
    v.goods.quantity = QString::number(line.integer(u"sl"));
    v.goods.serial = line.text(u"ch_id");
    // Stays 0 when the sale row is not found, so any positive quantity is then over the limit and
    // the line cannot be confirmed.
    v.goods.available = 0;
    if (const auto sold = ReturnableRow(DM->db(), v.goods.spbh, line.text(saleNoColumn), v.goods.serial,
                                        line.integer(u"xsjlid"))) {
        v.soldRow = sold->integer(u"id");
        v.goods.available = sold->integer(u"sl");
        v.salesman = sold->text(u"xsjsr");
        v.saleNo = sold->text(u"xsid");
        v.warehouse = sold->text(u"chck");
    }
    return v;
}

std::optional<Row> ReturnableRow(Db& db, const QString& code, const QString& saleNo, const QString& serial,
                                 qint64 soldRow) {
    // The row id alone is not enough: customer, goods and sale number must match too, so an id
    // that belongs to another sale gives nothing. The serial is not compared on this path.
    if (soldRow != 0)
        return db.first(
            u"select id,sl,xsjsr,chck,xsid from xsjl where id=? and khmc=? and spbh=? and xsid=?"_s,
            {soldRow, XsthPickCustomer, code, saleNo});
    // A sale of phones has a row per serial; its other goods have none, and
    // a serial row must not lend its quantity to them.
    const QString sql = u"select id,sl,xsjsr,chck,xsid from xsjl where khmc=? and spbh=? and xsid=? and "_s;
    // A null ch_id counts as no serial. With several such rows the one with the lowest id is
    // taken.
    if (serial.trimmed().isEmpty())
        return db.first(sql + u"coalesce(ch_id,'')='' order by id"_s, {XsthPickCustomer, code, saleNo});
    // The serial's parameters are appended last because its condition stands after the three fixed
    // placeholders.
    return db.first(sql + SerialIs(u"ch_id") + u" order by id"_s,
                    QVariantList{XsthPickCustomer, code, saleNo} + SerialParamsOf(serial));
}

const StockLineConfig& SalesReturnLineConfig() {
    static const StockLineConfig c = [] {
        StockLineConfig s;
        s.availableBox = u"Lblxssl"_s;
        s.availableCaption = u"销售数量："_s;
        s.priceBox = u"Edttsdj"_s;
        s.priceCaption = u"退售单价："_s;
        s.quantityBox = u"Edttssl"_s;
        s.quantityCaption = u"退售数量："_s;
        s.zeroQuantity = u"退售数量不能为0！"_s;
        s.overStock = u"退售数量不能大于销售数量！"_s;
        s.entryName = u"frmxsth_select_add"_s;
        s.entryCaption = u"填写销售退货商品信息"_s;
        s.historyButton = u"该商品销售记录(&H)"_s;
        s.historyTip = u"点击查看该商品的销售历史记录！"_s;
        s.openHistory = OpenSalesHistory;
        return s;
    }();
    return c;
}

Tfrmxsth_select_add::Tfrmxsth_select_add(QWidget* parent)
    : StockLineDialog(SalesReturnLineConfig(), SalesReturnLineConfig().entryCaption, u"1"_s, parent) {
    setObjectName(config_.entryName);
    // The sale's labels go into the same group and grid as the goods fields, so the parent is
    // taken from one of those fields.
    auto* group = goods_.spbh->parentWidget();
    Lbljsr = MakeValueLabel(group, u"Lbljsr"_s);
    Lblxsid = MakeValueLabel(group, u"Lblxsid"_s);
    Lblchck = MakeValueLabel(group, u"Lblchck"_s);
    Lblch = MakeValueLabel(group, u"Lblch"_s);
    const QList<LineFormCell> cells = {
        {u"购买经手："_s, Lbljsr},
        {u"销售单号："_s, Lblxsid},
        {u"出货仓库："_s, Lblchck},
        {u"串    号："_s, Lblch},
    };
    // Read once before the loop, because adding widgets makes rowCount grow. Two cells share a
    // row: with 4 rows present, cells 0 and 1 go to row 4 and cells 2 and 3 to row 5, the odd ones
    // in columns 2 and 3.
    int row = form_->rowCount();
    for (int i = 0; i < cells.size(); ++i) {
        auto* caption = new QLabel(cells[i].caption, group);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form_->addWidget(caption, row + i / 2, (i % 2) * 2);
        form_->addWidget(cells[i].box, row + i / 2, (i % 2) * 2 + 1);
    }
    BtnViewSellInfo = new QPushButton(config_.historyButton, this);
    BtnViewSellInfo->setObjectName(u"BtnViewSellInfo"_s);
    BtnViewSellInfo->setToolTip(config_.historyTip);
    buttons_->insertWidget(0, BtnViewSellInfo);
    connect(BtnViewSellInfo, &QPushButton::clicked, this, [this] {
        Msg::guard([&] { config_.openHistory(goods_.spbh->text(), goods_.spmc->text(), this); });
    });
}

// The labels are also the dialog's store: chosenAlready and stage read sale number, warehouse,
// salesman and serial back from them. Only the row id has no label and is kept in soldRow_. Call
// this before showing the dialog.
void Tfrmxsth_select_add::fillSold(const SoldLineValues& v) {
    fill(v.goods);
    Lbljsr->setText(v.salesman);
    Lblxsid->setText(v.saleNo);
    Lblchck->setText(v.warehouse);
    Lblch->setText(v.goods.serial);
    soldRow_ = v.soldRow;
}

// The history button appears only when adding from the picker. The flag is read at show time, so
// it must be set before the dialog opens.
void Tfrmxsth_select_add::showEvent(QShowEvent* event) {
    BtnViewSellInfo->setVisible(XsthAddFromPicker);
    StockLineDialog::showEvent(event);
}

// QDialog's accept and reject both end here, so the mode is cleared however the dialog closes.
// ok() relies on the flags until its write is finished and calls accept only after that.
void Tfrmxsth_select_add::done(int result) {
    XsthAddFromPicker = XsthEditFromPicker = XsthEditFromBill = false;
    StockLineDialog::done(result);
}

// Looks in two places, the lines staged on this computer and the draft lines already copied to the
// return, since a sold line may be in either.
bool Tfrmxsth_select_add::chosenAlready() {
    Db& db = DM->db();
    const QString code = goods_.spbh->text();
    const QString serial = Lblch->text().trimmed();
    const QString again = u"不要重复选择选过的商品，可以修改其退售数量！"_s;
    if (serial.isEmpty()) {
        if (db.count(u"select count(*) as SP_Count from templssp where spbh=? and djh=? and ckmc=? and "_s +
                         StagedOwn,
                     {code, Lblxsid->text(), Lblchck->text(), LocalComputerName()}) > 0 ||
            db.count(u"select count(*) as SP_Count from xsthinfo where spbh=? and chck=? and tsid_bak=?"_s,
                     {code, Lblchck->text(), SalesReturnDraftKey()}) > 0) {
            Msg::warning(again, u"提示"_s);
            return true;
        }
        return false;
    }
    // Plus binds tighter than the stream operator, so the computer name is appended after the
    // serial's parameters. That matches StagedOwn standing last in the SQL.
    if (db.count(u"select count(*) as ch_Count from templssp where spbh=? and djh=? and "_s +
                     SerialIs(u"ch_id") + u" and "_s + StagedOwn,
                 QVariantList{code, Lblxsid->text()} + SerialParamsOf(serial) << LocalComputerName()) > 0) {
        Msg::warning(u"这个串号的商品已经选中了，不能重复选择！"_s, u"提示"_s);
        return true;
    }
    // The sale number is not part of this test: a serial already in the draft is refused whichever
    // sale it is picked from.
    if (db.count(u"select count(*) as ch_Count from xsthinfo where spbh=? and "_s + SerialIs(u"ch_id") +
                     u" and tsid_bak=?"_s,
                 QVariantList{code} + SerialParamsOf(serial) << SalesReturnDraftKey()) > 0) {
        Msg::warning(u"这个串号的商品已经选过了，不要重复选择！"_s, u"提示"_s);
        return true;
    }
    return false;
}

void Tfrmxsth_select_add::stage(Currency price, qint64 quantity, Currency amount) {
    DataSet& lines = *DM->FDQy_Temp;
    lines.append();
    goods_.stage(lines);
    // The staging has its own column names: jhj holds the refund price, ckmc the warehouse and djh
    // the sale number. The picker's edit reads the price and sale number back under these names.
    lines.setValue(u"jhj", bindable(price));
    lines.setValue(u"sl", quantity);
    lines.setValue(u"zje", bindable(amount));
    lines.setValue(u"ch_id", Lblch->text().trimmed());
    lines.setValue(u"jsr", Lbljsr->text());
    lines.setValue(u"ckmc", Lblchck->text());
    lines.setValue(u"djh", Lblxsid->text());
    // An unknown row is stored as null rather than 0.
    lines.setValue(u"xsjlid", soldRow_ ? QVariant(soldRow_) : QVariant());
    try {
        lines.post();
    } catch (...) {
        // Drops the half-made row so that the shared dataset does not stay in insert state, then
        // passes the error on to the guard in ok().
        lines.cancel();
        throw;
    }
}

// Each check that fails leaves the dialog open with nothing written. The limit is tested before
// the price, and the database is touched only once all the checks have passed.
void Tfrmxsth_select_add::ok() {
    const auto quantity = checkedQuantity();
    if (!quantity)
        return;
    if (*quantity > available()) {
        Msg::info(config_.overStock, u"提示"_s);
        quantity_->setFocus();
        return;
    }
    const auto price = checkedPrice();
    if (!price || !checkedAmount(*price, *quantity))
        return;
    // A return inside the lambda leaves only the lambda, and an error ends it early. This flag
    // tells ok() whether the row was really posted.
    bool written = false;
    Msg::guard([&] {
        // While the price paid stands, the amount is the share of what was
        // paid that these pieces leave to refund of the row they come back
        // from; a price typed is the price.
        const RefundProposal proposed =
            soldRow_ != 0 ? ProposedRefund(DM->db(), soldRow_, *quantity)
                          : ProposedRefund(DM->db(), XsthPickCustomer, Lblxsid->text(), goods_.spbh->text(),
                                           Lblch->text(), *quantity);
        // If the proposal for 2 pieces is a unit price of 33.33 and an amount of 66.67, leaving
        // 33.33 keeps 66.67 rather than 66.66. Typing 30 instead gives 60.
        const Currency amount = *price == proposed.unitPrice ? proposed.amount : *price * *quantity;
        if (XsthAddFromPicker) {
            if (chosenAlready())
                return;
            stage(*price, *quantity, amount);
        } else {
            // Draft lines are edited through FDQuery1, where the price is dj, and staged lines
            // through FDQy_Temp, where it is jhj. Both edits act on the dataset's current row, so
            // it must not move while the dialog is open.
            DataSet& rows = XsthEditFromBill ? *DM->FDQuery1 : *DM->FDQy_Temp;
            rows.edit();
            rows.setValue(XsthEditFromBill ? u"dj" : u"jhj", bindable(*price));
            rows.setValue(u"sl", *quantity);
            rows.setValue(u"zje", bindable(amount));
            try {
                rows.post();
            } catch (...) {
                rows.cancel();
                throw;
            }
        }
        written = true;
    });
    // Closes the dialog only after a successful post; otherwise the user's entries stay for
    // another try.
    if (written)
        accept();
}
