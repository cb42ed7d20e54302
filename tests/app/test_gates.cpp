// Every button, menu item and double click inside a window that a right
// guards, in one table: each asks the gate when it is pressed, so a right
// taken away on another computer while the window is open is refused, and
// the same right given back lets the action through. A gate that cannot
// read the right says why and does nothing else.
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/grid/datagrid.h"
#include "masterdata/listwindow.h"
#include "repair/frmwxsl_js.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QAction>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared as a whole text, and the only way the tests tell a refusal from the other messages an
// action may give.
const QString Refused = u"对不起，您没有这个权限！"_s;

// One row per control and right. A control whose right depends on the view has a row for each
// view: TBtnDesigner of Tfrmkhxs_bill_info asks for tjcx_khbill_designer_xs_ls under Rdo1 and for
// tjcx_khbill_designer_xs_hz under Rdo2.
struct Gated {
    const char* window;  // the registered class, or the pick-up settlement opened on its list
    const char* control; // a button or menu item by objectName; "dbl:" and a grid's name for its double click
    // The column of the operator table that holds the right. It goes into the SQL as it stands, so
    // it must name an existing column.
    const char* column;
    // Left out, it is null and the window keeps the view it opens with.
    const char* view = nullptr; // the radio button of the view the control acts on
};

// The pick-up settlement is opened on the repair list, not from the registry.
constexpr char Settlement[] = "Tfrmwxsl_js";

// Several rows may share a right, since a button, its menu item and the double click can lead to
// the same action and each must ask by itself. Each row opens its window anew and ends with its
// right granted, so no row leaves a right withdrawn for the next.
const Gated Table[] = {
    // goods catalogue and stock alert
    {"Tfrmspzl", "TBtnAdd", "jbsz_spzl_addnew"},
    {"Tfrmspzl", "TBtnModify", "jbsz_spzl_edit"},
    {"Tfrmspzl", "dbl:DBGridEh1", "jbsz_spzl_edit"},
    {"Tfrmspzl", "TBtnDelete", "jbsz_spzl_delete"},
    {"Tfrmspzl", "Pop_Report_Sheji", "jbsz_spzl_report_designer"},
    {"Tfrmspzl", "TBtnExportFromExcel", "jbsz_spzl_in_Excel"},
    {"Tfrmspzl", "TBtnTiaoJia", "jbsz_spzl_setTc"},
    {"Tfrmspzl", "TBtnch", "jbsz_spzl_view_ch"},
    {"Tfrmspzl", "N_SetGrid", "jbsz_spzl_setgrid"},
    {"Tfrmspzl", "N_SaveGrid", "jbsz_spzl_savegrid"},
    {"Tfrmspzl", "Btnaddlb", "jbsz_spzl_addlb"},
    {"Tfrmspzl", "N_Addlb", "jbsz_spzl_addlb"},
    {"Tfrmspzl", "Btneditlb", "jbsz_spzl_editlb"},
    {"Tfrmspzl", "N_Editlb", "jbsz_spzl_editlb"},
    {"Tfrmspzl", "Btndeletelb", "jbsz_spzl_deletelb"},
    {"Tfrmspzl", "N_Deletelb", "jbsz_spzl_deletelb"},
    {"Tfrmspzl_alert", "TBtnModify", "ckgl_kcalert_edit"},
    {"Tfrmspzl_alert", "dbl:DBGridEh1", "ckgl_kcalert_edit"},
    {"Tfrmspzl_alert", "pop_Designer", "ckgl_kcalert_Designer"},
    // customers and suppliers: their enquiries
    {"Tfrmkhxx", "TBtnBuyinfo", "tjcx_khbill"},
    {"Tfrmkhxx", "TBtnBill", "tjcx_khbill"},
    {"Tfrmghsxx", "TBtnGhinfo", "tjcx_ghsbill"},
    {"Tfrmghsxx", "TBtnBill", "tjcx_ghsbill"},
    // purchasing and sales
    {"Tfrmcgrk", "BtnAddNew", "cggl_cgrk_addnew"},
    {"Tfrmcgrk", "SubMenu_AddNew", "cggl_cgrk_addnew"},
    {"Tfrmcgrk_manage", "TBtnFukuan", "cggl_cgrk_manage_fukuan"},
    {"Tfrmcgrk_manage", "dbl:DBGridEh1", "cggl_cgrk_manage_fukuan"},
    {"Tfrmcgrk_manage", "TBtnDelete", "cggl_cgrk_manage_delete"},
    {"Tfrmcgrk_manage", "pop_desinger_single", "cggl_cgrk_manage_designer_single"},
    {"Tfrmcgrk_manage", "pop_desinger_all", "cggl_cgrk_manage_designer_all"},
    {"Tfrmcgth_manage", "TBtnTuikuan", "cggl_cgth_manage_tuikuan"},
    {"Tfrmcgth_manage", "dbl:DBGridEh1", "cggl_cgth_manage_tuikuan"},
    {"Tfrmcgth_manage", "TBtnDelete", "cggl_cgth_manage_delete"},
    {"Tfrmcgth_manage", "pop_desinger_single", "cggl_cgth_manage_designer_single"},
    {"Tfrmcgth_manage", "pop_desinger_all", "cggl_cgth_manage_designer_all"},
    {"Tfrmxsck_manage", "TBtnShouKuan", "xsgl_xsck_manage_shoukuan"},
    {"Tfrmxsck_manage", "dbl:DBGridEh1", "xsgl_xsck_manage_shoukuan"},
    {"Tfrmxsck_manage", "TBtnDelete", "xsgl_xsck_manage_delete"},
    {"Tfrmxsck_manage", "pop_desinger_single", "xsgl_xsck_manage_designer_single"},
    {"Tfrmxsck_manage", "pop_desinger_all", "xsgl_xsck_manage_designer_all"},
    {"Tfrmxsth_manage", "TBtnfukuan", "xsgl_xsth_manage_fukuan"},
    {"Tfrmxsth_manage", "dbl:DBGridEh1", "xsgl_xsth_manage_fukuan"},
    {"Tfrmxsth_manage", "TBtnDelete", "xsgl_xsth_manage_delete"},
    {"Tfrmxsth_manage", "pop_desinger_single", "xsgl_xsth_manage_designer_single"},
    {"Tfrmxsth_manage", "pop_desinger_all", "xsgl_xsth_manage_designer_all"},
    {"Tfrmxsck_pos", "Button2", "xsgl_xsck_pos_sz"},
    // stock
    {"Tfrmkcdb_manage", "TBtnDelete", "ckgl_kcdb_manage_delete"},
    {"Tfrmkcdb_manage", "pop_designer_dbd", "ckgl_kcdb_manage_designer_dbd"},
    {"Tfrmkcdb_manage", "pop_designer_dbdall", "ckgl_kcdb_manage_designer_dbdhz"},
    {"Tfrmkcdb_manage", "pop_designer_dbdinfo", "ckgl_kcdb_manage_designer_dbdinfo"},
    {"Tfrmkcpdmanage", "TBtnDelete", "ckgl_kcpd_manage_delete"},
    {"Tfrmkcpdmanage", "pop_designer_pdd", "ckgl_kcpd_manage_designer_pdd"},
    {"Tfrmkcpdmanage", "pop_designer_pddall", "ckgl_kcpd_manage_designer_pddhz"},
    {"Tfrmkcpdmanage", "pop_designer_pddinfo", "ckgl_kcpd_manage_designer_pddinfo"},
    {"Tfrmkctj", "BtnEditCbj", "ckgl_kctj_cbj"},
    {"Tfrmkctj", "dbl:DBGridEh1", "ckgl_kctj_cbj"},
    {"Tfrmkctj", "pop_Designer", "ckgl_kctj_report_Designer"},
    {"Tfrmchsearch", "pop_Designer", "ckgl_chsearch_Designer"},
    {"Tfrmviewch_history", "TBtnDesigner", "tjcx_viewch_designer"},
    // price protection and rebates
    {"Tfrmghsjbinfo", "TBtnDesigner", "jbfl_ghsjb_info_designer"},
    {"Tfrmghsflinfo", "TBtnDesigner", "jbfl_ghsfl_info_designer"},
    {"Tfrmkhjbinfo", "TBtnDesigner", "jbfl_khjb_info_designer"},
    {"Tfrmkhflinfo", "TBtnDesigner", "jbfl_khfl_info_designer"},
    {"Tfrmghsjb_fl_manage", "TBtnTuikuan", "jbfl_ghsjbfl_manage_tk"},
    {"Tfrmghsjb_fl_manage", "dbl:DBGridEh1", "jbfl_ghsjbfl_manage_tk"},
    {"Tfrmghsjb_fl_manage", "TBtnDelete", "jbfl_ghsjbfl_manage_delete"},
    {"Tfrmghsjb_fl_manage", "pop_designer_single_jbd", "jbfl_ghsjbfl_manage_designer_single_jbd"},
    {"Tfrmghsjb_fl_manage", "pop_designer_single_fld", "jbfl_ghsjbfl_manage_designer_single_fld"},
    {"Tfrmghsjb_fl_manage", "pop_designer_all", "jbfl_ghsjbfl_manage_designer_all"},
    {"Tfrmkhjb_fl_manage", "TBtnFukuan", "jbfl_khjbfl_manage_fk"},
    {"Tfrmkhjb_fl_manage", "dbl:DBGridEh1", "jbfl_khjbfl_manage_fk"},
    {"Tfrmkhjb_fl_manage", "TBtnDelete", "jbfl_khjbfl_manage_delete"},
    {"Tfrmkhjb_fl_manage", "pop_designer_single_jbd", "jbfl_khjbfl_manage_designer_single_jbd"},
    {"Tfrmkhjb_fl_manage", "pop_designer_single_fld", "jbfl_khjbfl_manage_designer_single_fld"},
    {"Tfrmkhjb_fl_manage", "pop_designer_all", "jbfl_khjbfl_manage_designer_all"},
    // finance: the four account books and staff pay
    {"Tfrmghsyfk", "TBtnFukuan", "cwgl_ghsyfk_fk"},
    {"Tfrmghsyfk", "dbl:DBGridEh1", "cwgl_ghsyfk_fk"},
    {"Tfrmghsyfk", "pop_designer_single_ghsyfk", "cwgl_ghsyfk_designer_single"},
    {"Tfrmghsyfk", "pop_designer_all_ghsyfk", "cwgl_ghsyfk_designer_all"},
    {"Tfrmghsysk", "TBtnShouKuan", "cwgl_ghsytk_tk"},
    {"Tfrmghsysk", "dbl:DBGridEh1", "cwgl_ghsytk_tk"},
    {"Tfrmghsysk", "pop_designer_single_ghsysk", "cwgl_ghsytk_designer_single"},
    {"Tfrmghsysk", "pop_designer_all_ghsysk", "cwgl_ghsytk_designer_all"},
    {"Tfrmkhysk", "TBtnShoukuan", "cwgl_khysk_sk"},
    {"Tfrmkhysk", "dbl:DBGridEh1", "cwgl_khysk_sk"},
    {"Tfrmkhysk", "pop_designer_single_khysk", "cwgl_khysk_designer_single"},
    {"Tfrmkhysk", "pop_designer_all_khysk", "cwgl_khysk_designer_all"},
    {"Tfrmkhytk", "BtnFukuan", "cwgl_khyfk_fk"},
    {"Tfrmkhytk", "dbl:DBGridEh1", "cwgl_khyfk_fk"},
    {"Tfrmkhytk", "pop_designer_single_khyfk", "cwgl_khyfk_designer_single"},
    {"Tfrmkhytk", "pop_designer_all_khyfk", "cwgl_khyfk_designer_all"},
    {"Tfrmyggz", "TBtnBuildGzb", "cwgl_yggzjc_gzb"},
    {"Tfrmyggz", "TBtnAddJc", "cwgl_yggzjc_addjc"},
    {"Tfrmyggz", "dbl:DBGridEh2", "cwgl_yggzjc_addjc"},
    {"Tfrmyggz", "TBtnSearchJcInfo", "cwgl_yggzjc_jcsearch"},
    {"Tfrmyggz", "SubMenu_JCSearch", "cwgl_yggzjc_jcsearch"},
    {"Tfrmyggz", "TBtnDelete", "cwgl_yggzjc_delgzb"},
    {"Tfrmyggz", "TBtnyggzinfo", "cwgl_yggzjc_gzmxinfo"},
    {"Tfrmyggz_info", "TBtnDesigner", "cwgl_yggzjc_gzmxinfo_designer"},
    {"Tfrmyggz_tc_info", "TBtnDesigner", "cwgl_xsyjtc_designer"},
    // repair
    {"Tfrmwxsl", "TBtnWxsl", "sjwx_sljs_wxsl"},
    {"Tfrmwxsl", "SubMenu_Wxsl", "sjwx_sljs_wxsl"},
    {"Tfrmwxsl", "TBtnWxsf", "sjwx_sljs_wxsf"},
    {"Tfrmwxsl", "SubMenu_Wxsf", "sjwx_sljs_wxsf"},
    {"Tfrmwxsl", "dbl:DBGridEh1", "sjwx_sljs_wxsf"},
    {"Tfrmwxsl", "SubMenu_AddWxjl", "sjwx_sljs_wxsf"},
    {"Tfrmwxsl", "TBtnQjjs", "sjwx_sljs_qjjs"},
    {"Tfrmwxsl", "SubMenu_Qjjs", "sjwx_sljs_qjjs"},
    {"Tfrmwxsl", "TBtnDeletewsd", "sjwx_sljs_delete"},
    {"Tfrmwxsl", "SubMenu_Deletewxd", "sjwx_sljs_delete"},
    {"Tfrmwxsl", "TBtnDesign", "sjwx_sljs_designer"},
    {Settlement, "BtnSfinfo", "sjwx_sfinfo"},
    {"Tfrmwxsl_sf_info", "TBtnDesign", "sjwx_sfinfo_designer"},
    // enquiries: the design of the view shown
    {"Tfrmkhxs_bill_info", "TBtnDesigner", "tjcx_khbill_designer_xs_ls", "Rdo1"},
    {"Tfrmkhxs_bill_info", "TBtnDesigner", "tjcx_khbill_designer_xs_hz", "Rdo2"},
    {"Tfrmkhxs_bill_info", "TBtnDesigner1", "tjcx_khbill_designer_billinfo"},
    {"Tfrmghsgh_bill_info", "TBtnDesigner", "tjcx_ghsbill_designer_gh_ls", "Rdo1"},
    {"Tfrmghsgh_bill_info", "TBtnDesigner", "tjcx_ghsbill_designer_gh_hz", "Rdo2"},
    {"Tfrmghsgh_bill_info", "TBtnDesigner1", "tjcx_ghsbill_designer_xs_ls", "Rdo3"},
    {"Tfrmghsgh_bill_info", "TBtnDesigner1", "tjcx_ghsbill_designer_xs_hz", "Rdo4"},
    {"Tfrmghsgh_bill_info", "TBtnDesigner2", "tjcx_ghsbill_designer_billinfo"},
    {"Tfrmsprkinfo", "TBtnDesigner", "tjcx_cgqk_designer_ls", "Rdo1"},
    {"Tfrmsprkinfo", "TBtnDesigner", "tjcx_cgqk_designer_hz", "Rdo2"},
    {"Tfrmxsspinfo", "TBtnDesigner", "tjcx_xsqk_designer_ls", "Rdo1"},
    {"Tfrmxsspinfo", "TBtnDesigner", "tjcx_xsqk_designer_hz", "Rdo2"},
    {"Tfrmspjxczhinfo", "TBtnDesigner", "tjcx_jxczhinfo_designer"},
};

// Works with two connections: the program's own in tp, and other_, which plays the second
// computer. A right changed through other_ reaches an open window only if the window reads it
// again, which is what the tests check.
class Gates : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEveryWindow();
        // With every template there, a design is decided by its right alone.
        tp.copyReports();
    }

    // The window as its entry opens it: made, shown and settled.
    std::unique_ptr<QDialog> open(const QString& className) {
        if (className == QLatin1StringView(Settlement)) {
            // Settled on the list's current order, as its button does.
            tp.db().exec(u"delete from wxd"_s);
            // The table was emptied just before, so this is the only order on the list and the one
            // the settlement finds as current.
            tp.db().exec(u"insert into wxd (wxdh, sxrq, wxzt) values ('WX0001', '2026-01-05', '在修')"_s);
            // Kept in the fixture rather than in a local, because the settlement is built on a
            // reference to this list, which must outlive it.
            list_.reset(CreateWindow(u"Tfrmwxsl"_s, nullptr));
            auto* repairs = dynamic_cast<ListWindow*>(list_.get());
            if (!repairs)
                return nullptr;
            repairs->show();
            Settle();
            return std::make_unique<Tfrmwxsl_js>(*repairs);
        }
        // Made without a parent, so the returned pointer is the only owner and closing the window
        // is left to closeAll.
        return std::unique_ptr<QDialog>(CreateWindow(className, nullptr));
    }
    // Opens the row's window and brings it to the row's view. ASSERT_TRUE cannot be used in a
    // function that returns a value, so a window that fails to open is reported here and returned
    // as null, and the caller must check it before use.
    std::unique_ptr<QDialog> show(const Gated& g) {
        std::unique_ptr<QDialog> w = open(QLatin1StringView(g.window));
        EXPECT_TRUE(w);
        if (!w)
            return w;
        w->show();
        Settle();
        // A click rather than setChecked, so that a handler of the clicked signal runs as it does
        // for the operator. A row without a view skips this.
        if (g.view)
            if (auto* r = Find<QRadioButton>(w.get(), QLatin1StringView(g.view)))
                r->click();
        Settle();
        return w;
    }
    // Presses the control as the operator does: a click, a menu item, or a
    // double click on the grid's first row.
    static void press(QDialog& w, const QString& control) {
        // The prefix is four characters long, so mid(4) turns "dbl:DBGridEh1" into "DBGridEh1". A
        // name that finds no control presses nothing, and the tests then fail because the message
        // they expect is absent.
        if (control.startsWith(u"dbl:"_s)) {
            // The signal is raised directly with row 0, without a mouse event, so the handler runs
            // even if the grid is empty.
            if (auto* grid = Find<DataGrid>(&w, control.mid(4)))
                emit grid->rowDoubleClicked(0);
        } else if (auto* a = w.findChild<QAction*>(control)) {
            a->trigger();
        } else if (auto* b = Find<QAbstractButton>(&w, control)) {
            // Qt ignores click() on a disabled button, so a guarded button must be enabled while
            // its right is withdrawn, or no refusal would appear.
            b->click();
        }
        Settle();
    }
    // Another computer sets the signed-in operator's right.
    void setOnOtherComputer(const char* column, bool granted) {
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // value and the operator are bound. For jbsz_spzl_edit the statement reads "update
        // operator set jbsz_spzl_edit=? where czy=?", with 1 or 0 first.
        other_->exec(u"update operator set %1=? where czy=?"_s.arg(QLatin1StringView(column)),
                     {granted ? 1 : 0, CurrentOperator});
    }
    // The order matters: the settlement refers to the list in list_, so the window goes first and
    // the list after it. For the other rows list_ is null and its reset does nothing.
    void closeAll(std::unique_ptr<QDialog>& w) {
        w.reset();
        list_.reset();
        Settle();
    }

    // Declared first, since other_ is opened from it. Members are destroyed in reverse order, so
    // the list and the second connection are gone before the program they belong to.
    TempProgram tp;
    MsgScript msgs;
    ModalScript modals;
    std::unique_ptr<Db> other_ = tp.openDb();
    // Filled by open() for the settlement alone.
    std::unique_ptr<QDialog> list_;
};

// Both halves use the same open window. Reopening it between them would let a window that reads
// its rights only once, on opening, pass as well.
TEST_F(Gates, EveryGuardedActionInAWindowAsksForItsRightWhenPressed) {
    for (const Gated& g : Table) {
        // The leading std::string makes the + signs join text; two bare char pointers cannot be
        // added. A failure is then reported with its row, such as "Tfrmspzl TBtnAdd
        // jbsz_spzl_addnew".
        SCOPED_TRACE(std::string(g.window) + ' ' + g.control + ' ' + g.column);
        std::unique_ptr<QDialog> w = show(g);
        ASSERT_TRUE(w);
        // The record of opened dialogs is not cleared between rows, so each press is judged
        // against what stood there just before it.
        const QStringList opened = modals.opened();

        // Taken away while the window is open: refused, and nothing else.
        setOnOtherComputer(g.column, false);
        // Drops whatever was said while the window opened, so that the list below holds the
        // messages of this press alone.
        msgs.clear();
        press(*w, QLatin1StringView(g.control));
        // The whole list is compared: a second message after the refusal, such as a question from
        // the action itself, fails the row too.
        EXPECT_EQ(msgs.texts(), QStringList{Refused});
        EXPECT_EQ(msgs.last().caption, u"提示"_s);
        EXPECT_EQ(modals.opened(), opened);

        // Given back: the action goes on to its own checks or its dialog.
        setOnOtherComputer(g.column, true);
        msgs.clear();
        // Any question the action asks is declined, so it is followed no further than needed to
        // show that the gate let it through.
        msgs.answer(Msg::Answer::No);
        press(*w, QLatin1StringView(g.control));
        EXPECT_FALSE(msgs.texts().contains(Refused));
        // Without this, a press that did nothing at all would pass the check above. A new dialog
        // or any message counts, so an action that merely complains about its own conditions has
        // also passed the gate.
        EXPECT_TRUE(modals.opened() != opened || !msgs.shown().isEmpty());
        closeAll(w);
    }
}

// A right that cannot be read (here: the operator table gone) stops the
// action with the reason, whatever kind of control asked.
TEST_F(Gates, ARightThatCannotBeReadStopsTheActionWithTheReason) {
    // A sample of the table over three windows, with buttons, menu items and a double click among
    // them.
    const Gated asked[] = {
        {"Tfrmspzl", "TBtnDelete", "jbsz_spzl_delete"},
        {"Tfrmspzl", "Pop_Report_Sheji", "jbsz_spzl_report_designer"},
        {"Tfrmcgrk_manage", "TBtnDelete", "cggl_cgrk_manage_delete"},
        {"Tfrmcgrk_manage", "dbl:DBGridEh1", "cggl_cgrk_manage_fukuan"},
        {"Tfrmyggz", "SubMenu_JCSearch", "cwgl_yggzjc_jcsearch"},
    };
    for (const Gated& g : asked) {
        SCOPED_TRACE(std::string(g.window) + ' ' + g.control);
        std::unique_ptr<QDialog> w = show(g);
        ASSERT_TRUE(w);
        const QStringList opened = modals.opened();
        // Renamed only once the window is open, so that it is the question asked by the press that
        // fails and not the opening.
        other_->exec(u"alter table operator rename to operator_away"_s);
        msgs.clear();
        press(*w, QLatin1StringView(g.control));
        // Put back before the checks, because a failing ASSERT leaves the test at once, and
        // because the next row's window needs the table.
        other_->exec(u"alter table operator_away rename to operator"_s);
        // An ASSERT, since last() below needs a message to be there. Exactly one is allowed: the
        // reason, with nothing from the action after it.
        ASSERT_EQ(msgs.shown().size(), 1);
        // A right that could not be read must not be reported as one the operator lacks.
        EXPECT_NE(msgs.last().text, Refused);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
        EXPECT_EQ(modals.opened(), opened);
        closeAll(w);
    }
}

} // namespace
