/*
 * Fills a picker with the stock holdings the screen's entry found and hands the chosen one to the
 * sale. The constructor turns the holdings' ids into one query on the shared FDQuery8; choosing a
 * row takes its id back to the matching entry of `holdings_`, which PickPosHolding receives with
 * the screen's context. However the dialog ends, `done` clears the screen's entry first.
 */
#include "sales/frmxsck_pos_select.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "sales/frmxsck_pos.h"
#include "sales/logic/pos.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QList<GridColumn> holdingColumns() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre},   {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left}, {u"ys"_s, u"颜色"_s, 50, centre},
        {u"rksl"_s, u"数量"_s, 50, centre},       {u"sj"_s, u"售价"_s, 70, right, u"###0.00"_s},
        {u"ghs"_s, u"供货商"_s, 110, left},
    };
}

} // namespace

Tfrmxsck_pos_select::Tfrmxsck_pos_select(Tfrmxsck_pos& screen, const QList<PosHolding>& holdings,
                                         QWidget* parent)
    : PosChooser(u"frmxsck_pos_select"_s, u"选择商品"_s, u"选 择 商 品"_s, *DM->FDQuery8, holdingColumns(),
                 parent),
      screen_(screen), holdings_(holdings) {
    auto* SpeedButton1 =
        Named(new QPushButton(u"按“↑、↓”选择商品；按Enter(回车)确定"_s, this), u"SpeedButton1");
    SpeedButton1->setFlat(true);
    SpeedButton1->setAutoDefault(false);
    buttons()->addWidget(SpeedButton1, 1);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tfrmxsck_pos_select::choose);
    // The holdings the entry found, in its order; their ids in one text
    // keep the statement to a single bound value however many there are.
    QStringList ids;
    for (const PosHolding& h : holdings)
        ids << QString::number(h.id);
    // The id list is wrapped in commas so that only whole ids match: holdings 3 and 12 give
    // ",3,12,", in which ",12," is found but ",1," is not.
    Msg::guard([&] {
        rows().close();
        rows().open(
            u"select sprkinfo.*, kcxx.sj from sprkinfo, kcxx where sprkinfo.ck=? "
            "and sprkinfo.spbh=kcxx.spbh and instr(?, ','||sprkinfo.id||',')>0 order by sprkinfo.id"_s,
            {screen.warehouse(), u","_s + ids.join(u',') + u","_s});
    });
}

void Tfrmxsck_pos_select::choose() {
    if (!rows().isOpen() || rows().isEmpty())
        return;
    // The row only supplies the id; what gets picked is the copy taken when the dialog was made.
    const qint64 id = rows().currentRow().integer(u"id");
    const auto it =
        std::find_if(holdings_.begin(), holdings_.end(), [id](const PosHolding& h) { return h.id == id; });
    if (it == holdings_.end())
        return;
    Msg::guard([&] {
        const PosEntryResult r = PickPosHolding(DM->db(), screen_.context(), *it);
        // A refusal marked `keep` leaves the picker open for another choice. Other refusals close
        // it just as a successful pick does.
        if (r.kind == PosEntryResult::Kind::Refused) {
            ShowPosRefusal(r.refusal);
            if (r.refusal.keep)
                return;
        }
        accept();
    });
}

void Tfrmxsck_pos_select::done(int result) {
    screen_.clearEntry();
    PosChooser::done(result);
}
