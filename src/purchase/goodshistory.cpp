/*
 * Shows the ledger rows of one goods item, with a filter on the trading party. OpenGoodsHistory
 * queries first and builds the window only if rows exist, leaving the goods code in HandOverKey
 * for the later queries. Filtering and refreshing reopen the same shared dataset, FDQuery7, which
 * the grid displays and which is closed with the window. Two such windows therefore cannot be open
 * side by side.
 */
#include "purchase/goodshistory.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/quicklocate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

DataSet& history() {
    return *DM->FDQuery7;
}

// The goods item's movements of the config's kinds, oldest first on either
// engine; with `byParty` only those whose party holds the first parameter.
QString historySql(const GoodsHistoryConfig& c, bool byParty = false) {
    // Only the values are bound; partyColumn and kinds are pasted into the text and must be
    // constants. With byParty the party's question mark comes first, so callers pass the party
    // before the goods code.
    return u"select * from spzhd where "_s + (byParty ? c.partyColumn + u" like ? and "_s : QString()) +
           u"spbh=? and "_s + c.kinds + u" order by id"_s;
}

} // namespace

GoodsHistoryDialog::GoodsHistoryDialog(const GoodsHistoryConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
    setObjectName(config_.objectName);
    setWindowTitle(config_.title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(Scaled(QSize(860, 420)));

    party_ = new QComboBox(this);
    party_->setObjectName(config_.partyBox);
    party_->setEditable(true);
    party_->setInsertPolicy(QComboBox::NoInsert);
    if (!config_.partyHint.isEmpty())
        party_->setToolTip(config_.partyHint);
    party_->setMinimumWidth(Scaled(180));
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    SpeedButton3->setText(u"刷新(&R)"_s);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"关闭(&X)"_s);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setColumns(config_.columns);
    // OpenGoodsHistory has already opened the dataset at this point, so the grid has its rows
    // without another query.
    DBGridEh1->setDataSet(&history());

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(config_.partyLabel, this));
    top->addWidget(party_);
    top->addWidget(SpeedButton3);
    top->addStretch();
    top->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    AttachQuickLocate(
        {config_.locate, party_, config_.locateQuoteMessage, u"定位失败"_s, nullptr, nullptr, nullptr});
    connect(party_, &QComboBox::editTextChanged, this, &GoodsHistoryDialog::filter);
    connect(SpeedButton3, &QToolButton::clicked, this, &GoodsHistoryDialog::refresh);
    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::reject);
}

void GoodsHistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    // Set before loading so that a failed load is not tried again on the next show. From here on
    // filter() reacts to edits, which is why the box's signals are blocked below.
    shown_ = true;
    Msg::guard([&] {
        const QSignalBlocker block(party_);
        for (const Row& r : DM->db().query(config_.partyListSql).rows)
            party_->addItem(r.text(config_.partyListColumn));
        // Adding the first item to an empty combo box selects it. Undoing that leaves the filter
        // blank, in line with the unfiltered rows on screen.
        party_->setCurrentIndex(-1);
        party_->setEditText(QString());
    });
}

void GoodsHistoryDialog::filter() {
    if (!shown_)
        return;
    Msg::guard([&] {
        HourglassGuard hourglass;
        // Matches the text anywhere in the name: "ab" becomes "%ab%". A blank box gives "%%",
        // which matches every party except a null one.
        const QString party = u"%"_s + party_->currentText().trimmed() + u"%"_s;
        history().open(historySql(config_, true), {party, HandOverKey});
    });
}

void GoodsHistoryDialog::refresh() {
    Msg::guard([&] {
        HourglassGuard hourglass;
        {
            // Clearing the text would otherwise trigger filter() and run a second query. The block
            // ends before the unfiltered query, which also brings back rows whose party is null.
            const QSignalBlocker block(party_);
            party_->setEditText(QString());
        }
        history().open(historySql(config_), {HandOverKey});
    });
}

// Both accepting and rejecting end here, so the shared datasets are released either way. The sort
// is cleared while the dataset is still open.
void GoodsHistoryDialog::done(int result) {
    DBGridEh1->clearSort();
    history().close();
    DM->FDQuery9->close();
    QDialog::done(result);
}

void OpenGoodsHistory(const GoodsHistoryConfig& config, const QString& code, const QString& name,
                      const std::function<std::unique_ptr<GoodsHistoryDialog>()>& make) {
    Msg::guard([&] {
        {
            // The inner scope restores the normal cursor before a message or the modal window
            // appears.
            HourglassGuard hourglass;
            history().open(historySql(config), {code});
        }
        if (history().isEmpty()) {
            Msg::info(config.noHistory, u"提示"_s);
            return;
        }
        // Has to be set before the window opens and stay unchanged while it is up, because each
        // filter or refresh reads it again.
        HandOverKey = code;
        const auto dlg = make();
        // Replaces the general title set by the constructor with one that names the goods.
        dlg->setWindowTitle(config.titleOfGoods.arg(name));
        OpenModal(*dlg);
    });
}
