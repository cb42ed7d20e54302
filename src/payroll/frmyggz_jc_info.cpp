/*
 * Lists bonus and penalty entries, for all employees or for one, and deletes the selected entry.
 * The caller sets the two globals before constructing the window, which copies them, so later
 * changes do not reach a window already open. The window does its own first load, since the shared
 * configuration cannot know the employee. Deleting goes through DeleteBonusEntry, which also
 * corrects the payroll.
 */
#include "payroll/frmyggz_jc_info.h"

#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "payroll/logic/payroll.h"
#include "purchase/billlist.h"

using namespace Qt::StringLiterals;

bool JcInfoForEmployee = false;
QString JcInfoEmployeeNo;

namespace {

// Wraps a member function as a tool action. The cast is unchecked, so this configuration may only
// serve a Tfrmyggz_jc_info; with another window the call would be undefined.
template <class F> std::function<void(ListWindow&)> onList(F member) {
    return [member](ListWindow& w) { (static_cast<Tfrmyggz_jc_info&>(w).*member)(); };
}

ListConfig makeConfig() {
    ListConfig c;
    c.caption = u"员工奖惩信息查询"_s;
    c.resizable = true;
    c.size = QSize(760, 460);
    c.data = &TDM::FDQuery8;
    c.table = u"ygz_jc_info"_s;
    c.select = u"select ygz_jc_info.id,ygz_jc_info.jcrq,ygz_jc_info.gh,ygxx.xm,ygxx.zw,"
               u"ygz_jc_info.je,ygz_jc_info.czy,ygz_jc_info.jcsy from ygz_jc_info,ygxx"_s;
    c.fixed = {u"ygz_jc_info.gh=ygxx.gh"_s};
    // jcrq is stored as yyyy-MM-dd, so text order is date order; entries of one day follow by id,
    // the latest first.
    c.order = u"order by ygz_jc_info.jcrq desc,ygz_jc_info.id desc"_s;
    c.columns = {BillNumberColumn(u"jcrq"_s, u"奖惩日期"_s, u"奖惩记录共："_s, true),
                 BillCountColumn(u"gh"_s, u"员工工号"_s, 70),
                 BillTextColumn(u"xm"_s, u"姓名"_s, 80, true),
                 BillTextColumn(u"zw"_s, u"职务"_s, 80, true),
                 BillMoneyColumn(u"je"_s, u"金额"_s, 80),
                 BillTextColumn(u"czy"_s, u"操作员"_s, 80, true),
                 BillTextColumn(u"jcsy"_s, u"奖惩事由"_s, 220)};
    c.exporting = {.emptyMessage = u"表格内没有要导出的奖惩信息数据！"_s,
                   .confirmQuestion = u"确实要导出员工奖惩信息数据到EXCEL文件吗？"_s,
                   .fileName = u"员工奖惩信息"_s};
    c.printing = {u"ygjc_info.rmf"_s, u"没有要打印的员工奖惩数据！"_s, u"    共打印记录数："_s, true};
    // The generic load would fetch every employee's entries; showEvent loads instead, through
    // reload, which knows about the single employee.
    c.loadOnShow = false;
    c.tools = {SearchTool(),
               {.name = u"TBtnRefresh"_s, .caption = u"刷新(&R)"_s, .run = onList(&Tfrmyggz_jc_info::reload)},
               {.name = u"TBtnDelete"_s,
                .caption = u"删除(&D)"_s,
                .run = onList(&Tfrmyggz_jc_info::removeCurrent),
                .hint = u"删除当前选中的奖惩记录"_s},
               Separator(),
               ExportTool(u"导出Excel(&E)"_s),
               PrintTool(),
               Separator(),
               CloseTool()};
    // A search runs over all employees, also in a window opened for one.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmyggz_jc_info_search(
            BonusSearchConfig(), [&w](const SearchCondition& s) { return w.applySearch(s); }, &w);
    };
    return c;
}

CriterionSearchConfig makeSearchConfig() {
    CriterionSearchConfig c;
    c.groupCaption = u"员工奖惩信息查询"_s;
    c.comboName = u"Cmbczy"_s;
    // Searches the full date in jcrq; the entry's rq holds only its pay month, such as "2019-03".
    c.criteria = {{.caption = u"奖惩日期"_s, .column = u"ygz_jc_info.jcrq"_s, .kind = Criterion::Kind::Dates},
                  {u"工号"_s, u"ygz_jc_info.gh"_s},
                  {u"姓名"_s, u"ygxx.xm"_s},
                  {u"职务"_s, u"ygxx.zw"_s},
                  {u"奖惩事由"_s, u"ygz_jc_info.jcsy"_s},
                  NameCriterion(u"操作员"_s, u"ygz_jc_info.czy"_s, OperatorNamesSql())};
    return c;
}

} // namespace

const ListConfig& BonusListConfig() {
    static const ListConfig config = makeConfig();
    return config;
}

const CriterionSearchConfig& BonusSearchConfig() {
    static const CriterionSearchConfig config = makeSearchConfig();
    return config;
}

// The number is taken only when the flag is set, so one left over from an earlier opening has no
// effect on the full list.
Tfrmyggz_jc_info::Tfrmyggz_jc_info(QWidget* parent)
    : ListWindow(BonusListConfig(), parent), forEmployee_(JcInfoForEmployee),
      employeeNo_(JcInfoForEmployee ? JcInfoEmployeeNo : QString()) {}

// Loads at the first showing only; showing the window again keeps the rows and any search on
// screen.
void Tfrmyggz_jc_info::showEvent(QShowEvent* event) {
    ListWindow::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        reload();
    }
}

// Also the refresh button's action, so refreshing returns to the opening list. The employee number
// is bound as a parameter, not put into the SQL text.
void Tfrmyggz_jc_info::reload() {
    if (forEmployee_)
        LoadGrid(config(), {u"ygz_jc_info.gh=?"_s, {employeeNo_}});
    else
        LoadGrid(config());
}

void Tfrmyggz_jc_info::removeCurrent() {
    if (!hasRows()) {
        Msg::info(u"表格内没有要删除的奖惩信息数据！"_s);
        return;
    }
    const Row& entry = list().currentRow();
    // Both values go into one arg call, which fills the places in a single pass, so a name that
    // itself contains "%2" stays intact.
    if (!Msg::yesNo(u"确实要删除员工【%1】，奖惩金额〖%2〗元的这条奖惩信息数据吗？"_s.arg(
            entry.text(u"xm"), entry.money(u"je").toString())))
        return;
    const qint64 id = entry.integer(u"id");
    const bool removed = Msg::guard(BusyTexts::Of(u"员工【%1】的这条奖惩信息"_s.arg(entry.text(u"xm")), u"删除"_s), [&] {
        HourglassGuard hourglass;
        // One transaction removes the entry and its amount: deleting a bonus of 200 turns a line's
        // jcje 500 and hjje 5500 into 300 and 5300, and lowers the month's totals alike. An amount
        // that would pass the storable range throws before anything is written.
        DeleteBonusEntry(DM->db(), id);
    });
    if (!removed)
        return;
    // The list as it was searched, without the entry.
    Msg::guard([&] { list().refresh(); });
    Msg::info(u"奖惩信息记录删除成功！您需要重新生成该月的工资表！"_s);
}
