// The main window: every menu and tool-bar entry with its gate and window,
// the context flags, the caption and status bar, and the close with the
// exit backup.
#include "app/frmabout.h"
#include "app/logic/lunar.h"
#include "app/logic/password.h"
#include "app/logic/permissions.h"
#include "app/logic/settings.h"
#include "app/logic/weekday.h"
#include "app/mainwindow.h"
#include "kit/db/server.h"
#include "app/windowregistry.h"
#include "support/logic/pgserver.h"
#include "support/logic/filesizelimit.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Refusal = u"对不起，您没有这个权限！"_s;
// Asked on closing and by the exit entry. The lock-screen test relies on its absence to show that
// leaving from there skips the question.
const QString ExitQuestion = u"确定要退出 晴岩手机销售管理系统 吗？"_s;

// The menus as the operator sees them: group, item (a sub-menu's items as
// "sub-menu → item", "—" for a separator), handler, permission column or
// "" for none, and the window class or "" for an action without one.
struct ExpectedEntry {
    const char16_t* group;
    const char16_t* item;
    // Serves both as the QAction's object name and as the key for FindMainEntry().
    const char* handler;
    // The real entry holds a null pointer where this has ""; the two compare equal because str()
    // turns null into an empty string.
    const char* permission;
    const char* window;
};

// The order of rows is part of the check, so a new entry belongs at the place where it appears on
// screen. Separators count as rows. Two entries may share a permission and a window under
// different handlers, as the two for Tfrmspzl do.
const ExpectedEntry Expected[] = {
    {u"系统管理(&S)", u"暂时离开(&L)", "Menu_system_likaiClick", "", "Tfrmlikai"},
    {u"系统管理(&S)", u"更换操作员(&R)", "Menu_system_reloginClick", "", "Tfrmrelogin"},
    {u"系统管理(&S)", u"—", "", "", ""},
    {u"系统管理(&S)", u"修改口令(&P)", "Menu_system_passeditClick", "xtgl_pwd_edit", "Tfrmsetquanxian_edit"},
    {u"系统管理(&S)", u"操作员管理(&M) → 添加或删除操作员", "Menu_system_czy_add_editClick", "xtgl_user_add",
     "Tfrmsetquanxian_add"},
    {u"系统管理(&S)", u"操作员管理(&M) → 设置操作员权限", "Menu_system_czy_quanxianClick",
     "xtgl_user_setquxian", "Tfrmsetquanxian"},
    {u"系统管理(&S)", u"公司信息修改(&E)", "Menu_system_editgsClick", "xtgl_gsxx", "Tfrmgsxx"},
    {u"系统管理(&S)", u"打印信息设置(&F)", "Menu_system_printtitlesetClick", "xtgl_printinfo",
     "Tfrmprinttitleset"},
    {u"系统管理(&S)", u"编号规则设置(&B)", "Menu_system_bhsetClick", "xtgl_bhgz_set", "Tfrmbianhaoguize_set"},
    {u"系统管理(&S)", u"—", "", "", ""},
    {u"系统管理(&S)", u"退出系统(&X)", "Menu_system_exitClick", "", ""},
    {u"基本设置(&B)", u"供货商设置(&H)", "Menu_BaseSet_ghsClick", "jbsz_ghssz", "Tfrmghsxx"},
    {u"基本设置(&B)", u"客户设置(&K)", "Menu_BaseSet_khClick", "jbsz_khsz", "Tfrmkhxx"},
    {u"基本设置(&B)", u"员工设置(&M)", "Menu_BaseSet_ygClick", "jbsz_ygsz", "Tfrmygxx"},
    {u"基本设置(&B)", u"仓库设置(&C)", "Menu_BaseSet_ckClick", "jbsz_cksz", "Tfrmckxx"},
    {u"基本设置(&B)", u"颜色设置(&Y)", "Menu_BaseSet_ysClick", "jbsz_yssz", "Tfrmyssz"},
    {u"基本设置(&B)", u"计量单位设置(&J)", "Menu_BaseSet_dwClick", "jbsz_jldwsz", "Tfrmjldw"},
    {u"基本设置(&B)", u"商品资料管理(&S)", "Menu_BaseSet_spzlClick", "jbsz_spzl", "Tfrmspzl"},
    {u"基本设置(&B)", u"维修故障类型(&X)", "Menu_BaseSet_gzlxClick", "jbsz_wxgzlx", "Tfrmwxgzlx"},
    {u"采购管理(&I)", u"采购入库(&A)", "Menu_cg_rkClick", "cggl_cgrk", "Tfrmcgrk"},
    {u"采购管理(&I)", u"采购入库单管理(&B)", "Menu_cg_rkmanageClick", "cggl_cgrk_manage", "Tfrmcgrk_manage"},
    {u"采购管理(&I)", u"—", "", "", ""},
    {u"采购管理(&I)", u"采购退货(&T)", "Menu_cg_thClick", "cggl_cgth", "Tfrmcgth"},
    {u"采购管理(&I)", u"采购退货单管理(&R)", "Menu_cg_thmanageClick", "cggl_cgth_manage", "Tfrmcgth_manage"},
    {u"销售管理(&L)", u"销售出库(&C)", "Menu_xs_ckClick", "xsgl_xsck", "Tfrmxsck"},
    {u"销售管理(&L)", u"POS 销售(&P)", "Menu_xs_posClick", "xsgl_xsck_pos", "Tfrmxsck_pos"},
    {u"销售管理(&L)", u"销售出库单管理(&S)", "Menu_xs_ckmanageClick", "xsgl_xsck_manage", "Tfrmxsck_manage"},
    {u"销售管理(&L)", u"—", "", "", ""},
    {u"销售管理(&L)", u"销售退货(&T)", "Menu_xs_thClick", "xsgl_xsth", "Tfrmxsth"},
    {u"销售管理(&L)", u"销售退货单管理(&R)", "Menu_xs_thmanageClick", "xsgl_xsth_manage", "Tfrmxsth_manage"},
    {u"仓库管理(&K)", u"商品资料管理(&Z)", "Menu_ck_spzlClick", "jbsz_spzl", "Tfrmspzl"},
    {u"仓库管理(&K)", u"—", "", "", ""},
    {u"仓库管理(&K)", u"库存调拨(&D)", "Menu_ck_kcdbClick", "ckgl_kcdb", "Tfrmkcdb"},
    {u"仓库管理(&K)", u"库存调拨单管理(&E)", "Menu_ck_dbmanageClick", "ckgl_kcdb_manage", "Tfrmkcdb_manage"},
    {u"仓库管理(&K)", u"—", "", "", ""},
    {u"仓库管理(&K)", u"库存盘点(&P)", "Menu_ck_pdClick", "ckgl_kcpd", "Tfrmkcpd"},
    {u"仓库管理(&K)", u"库存盘点单管理(&Q)", "Menu_ck_pdmanageClick", "ckgl_kcpd_manage", "Tfrmkcpdmanage"},
    {u"仓库管理(&K)", u"—", "", "", ""},
    {u"仓库管理(&K)", u"商品库存统计(&T)", "Menu_ck_kctjClick", "ckgl_kctj", "Tfrmkctj"},
    {u"仓库管理(&K)", u"库存警戒商品(&J)", "Menu_ck_kcjjClick", "ckgl_kcalert", "Tfrmspzl_alert"},
    {u"仓库管理(&K)", u"—", "", "", ""},
    {u"仓库管理(&K)", u"手机串号分布(&C)", "Menu_ck_ch_searchClick", "ckgl_chsearch", "Tfrmchsearch"},
    {u"价保返利(&F)", u"供货商价保(&B)", "Menu_jbfl_ghsjbClick", "jbfl_ghsjb", "Tfrmghsjb"},
    {u"价保返利(&F)", u"供货商返利(&L)", "Menu_jbfl_ghsflClick", "jbfl_ghsfl", "Tfrmghsfl"},
    {u"价保返利(&F)", u"—", "", "", ""},
    {u"价保返利(&F)", u"供货商价保信息查询(&C)", "Menu_jbfl_ghsjbinfoClick", "jbfl_ghsjb_info",
     "Tfrmghsjbinfo"},
    {u"价保返利(&F)", u"供货商返利信息查询(&A)", "Menu_jbfl_ghsflinfoClick", "jbfl_ghsfl_info",
     "Tfrmghsflinfo"},
    {u"价保返利(&F)", u"—", "", "", ""},
    {u"价保返利(&F)", u"供货商价保返利综合查询(&Z)", "Menu_jbfl_ghsjbflinfoClick", "jbfl_ghsjbfl_manage",
     "Tfrmghsjb_fl_manage"},
    {u"价保返利(&F)", u"—", "", "", ""},
    {u"价保返利(&F)", u"客户价保(&J)", "Menu_jbfl_khjbClick", "jbfl_khjb", "Tfrmkhjb"},
    {u"价保返利(&F)", u"客户返利(&F)", "Menu_jbfl_khflClick", "jbfl_khfl", "Tfrmkhfl"},
    {u"价保返利(&F)", u"—", "", "", ""},
    {u"价保返利(&F)", u"客户价保信息查询(&K)", "Menu_jbfl_khjbinfoClick", "jbfl_khjb_info", "Tfrmkhjbinfo"},
    {u"价保返利(&F)", u"客户返利信息查询(&M)", "Menu_jbfl_khflinfoClick", "jbfl_khfl_info", "Tfrmkhflinfo"},
    {u"价保返利(&F)", u"—", "", "", ""},
    {u"价保返利(&F)", u"客户价保返利综合查询(&Y)", "Menu_jbfl_khjbflinfoClick", "jbfl_khjbfl_manage",
     "Tfrmkhjb_fl_manage"},
    {u"财务管理(&C)", u"员工工资及奖惩信息(&G)", "Menu_cw_gzjcClick", "cwgl_yggzjc", "Tfrmyggz"},
    {u"财务管理(&C)", u"员工工资明细表(&M)", "Menu_cw_gzinfoClick", "cwgl_yggzjc_gzmxinfo", "Tfrmyggz_info"},
    {u"财务管理(&C)", u"员工销售业绩及提成(&Y)", "Menu_cw_xsyjClick", "cwgl_xsyjtc", "Tfrmyggz_tc_info"},
    {u"财务管理(&C)", u"—", "", "", ""},
    {u"财务管理(&C)", u"供货商应付款(&F)", "Menu_cw_ghsyfkClick", "cwgl_ghsyfk", "Tfrmghsyfk"},
    {u"财务管理(&C)", u"供货商应退款(&T)", "Menu_cw_ghsytkClick", "cwgl_ghsytk", "Tfrmghsysk"},
    {u"财务管理(&C)", u"—", "", "", ""},
    {u"财务管理(&C)", u"客户应收款(&S)", "Menu_cw_khyskClick", "cwgl_khysk", "Tfrmkhysk"},
    {u"财务管理(&C)", u"客户应付款(&K)", "Menu_cw_khyfkClick", "cwgl_khyfk", "Tfrmkhytk"},
    {u"手机维修(&W)", u"故障类型设置(&X)", "Menu_wx_gzlxClick", "jbsz_wxgzlx", "Tfrmwxgzlx"},
    {u"手机维修(&W)", u"—", "", "", ""},
    {u"手机维修(&W)", u"维修受理与结算(&S)", "Menu_wx_sljsClick", "sjwx_sljs", "Tfrmwxsl"},
    {u"手机维修(&W)", u"维修收费查询(&C)", "Menu_wx_sfinfoClick", "sjwx_sfinfo", "Tfrmwxsl_sf_info"},
    {u"统计查询(&T)", u"供货商供货情况及帐务查询(&G)", "Menu_tj_ghsbillClick", "tjcx_ghsbill",
     "Tfrmghsgh_bill_info"},
    {u"统计查询(&T)", u"商品采购情况查询(&Q)", "Menu_tj_spcgrkClick", "tjcx_cgqk", "Tfrmsprkinfo"},
    {u"统计查询(&T)", u"员工经手采购情况查询(&Y)", "Menu_tj_ygcgthClick", "tjcx_ygcg", "Tfrmygcg_info"},
    {u"统计查询(&T)", u"—", "", "", ""},
    {u"统计查询(&T)", u"商品进销存综合查询(&Z)", "Menu_tj_spjxcClick", "tjcx_jxczhinfo", "Tfrmspjxczhinfo"},
    {u"统计查询(&T)", u"—", "", "", ""},
    {u"统计查询(&T)", u"客户销售情况及帐务查询(&K)", "Menu_tj_khsellClick", "tjcx_khbill",
     "Tfrmkhxs_bill_info"},
    {u"统计查询(&T)", u"商品销售情况查询(&X)", "Menu_tj_spsellinfoClick", "tjcx_xsqk", "Tfrmxsspinfo"},
    {u"统计查询(&T)", u"员工经手销售情况查询(&S)", "Menu_tj_yyysellClick", "tjcx_ygxs", "Tfrmygxs_bill_info"},
    {u"统计查询(&T)", u"—", "", "", ""},
    {u"统计查询(&T)", u"手机串号综合查询(&H)", "Menu_tj_chClick", "tjcx_viewch", "Tfrmviewch_history"},
    {u"统计查询(&T)", u"商品销售排行榜(&A)", "Menu_tj_xsindexClick", "tjcx_xsindex", "Tfrmspxs_index"},
    {u"统计查询(&T)", u"客户销售排行榜(&B)", "Menu_tj_khindexClick", "tjcx_khindex", "Tfrmkhxs_index"},
    {u"统计查询(&T)", u"营业员销售排行榜(&C)", "Menu_tj_yyyindexClick", "tjcx_ygindex", "Tfrmygxs_index"},
    {u"数据维护(&D)", u"数据备份(&B)", "Menu_data_backupClick", "sjwh_sjbf", "Tfrmdatabackup"},
    {u"数据维护(&D)", u"数据恢复(&R)", "Menu_data_restoreClick", "sjwh_sjhf", "Tfrmdatarestore"},
    {u"数据维护(&D)", u"数据压缩或修复(&Y)", "Menu_data_compressClick", "sjwh_sjys", ""},
    {u"数据维护(&D)", u"—", "", "", ""},
    {u"数据维护(&D)", u"数据初始化(&C)", "Menu_data_clearallClick", "sjwh_sjcsh", "Tfrmdataclearall"},
    {u"帮助(&H)", u"使用说明", "Menu_help_shumingClick", "", ""},
    {u"帮助(&H)", u"—", "", "", ""},
    {u"帮助(&H)", u"系统导航(&H)", "Menu_help_daohangClick", "", "TfrmNavigation"},
    {u"帮助(&H)", u"万年历(&W)", "W1Click", "", "Tfrmwnl"},
    {u"帮助(&H)", u"—", "", "", ""},
    {u"帮助(&H)", u"关于(&A)", "Menu_help_aboutClick", "", "Tfrmabout"},
};

// A button has no permission or window of its own here; both follow from the menu entry its
// handler names.
struct ExpectedButton {
    const char* name; // "" for a separator
    const char16_t* caption;
    const char16_t* hint;
    const char* handler;
};

// Separators are rows too, so that row i here and entry i of ToolBarEntries() describe the same
// place. TBtn_Spzl goes with the goods entry of the warehouse menu, not with the one under basic
// settings.
const ExpectedButton ExpectedButtons[] = {
    {"TBtn_DaoHang", u"系统导航", u"图形界面导航", "Menu_help_daohangClick"},
    {"", u"", u"", ""},
    {"TBtn_LiKai", u"暂时离开", u"暂时离开系统", "Menu_system_likaiClick"},
    {"TBtn_ReLogin", u"更换操作员", u"更换操作员重新登陆", "Menu_system_reloginClick"},
    {"", u"", u"", ""},
    {"TBtn_Spzl", u"商品资料", u"商品基本资料管理", "Menu_ck_spzlClick"},
    {"TBtn_Ghs", u"供货商", u"供货商资料", "Menu_BaseSet_ghsClick"},
    {"TBtn_Khxx", u"客户资料", u"客户资料", "Menu_BaseSet_khClick"},
    {"TBtn_Ygxx", u"员工资料", u"员工资料", "Menu_BaseSet_ygClick"},
    {"TBtn_Alert", u"库存警戒", u"库存警戒商品查询", "Menu_ck_kcjjClick"},
    {"", u"", u"", ""},
    {"TBtn_Wxsl", u"维修受理", u"手机维修受理与结算", "Menu_wx_sljsClick"},
    {"TBtn_Buckup", u"数据备份", u"数据备份", "Menu_data_backupClick"},
    {"", u"", u"", ""},
    {"TBtn_Help", u"使用帮助", u"使用说明", "Menu_help_shumingClick"},
    {"", u"", u"", ""},
    {"TBtn_Exit", u"退出", u"退出系统", "Menu_system_exitClick"},
};

// Accepts null, which the real entries use for "no permission" and "no window".
QString str(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}

// Windows of the registry opened by the main window are stand-ins made
// here; each records the class it was made for as its objectName.
class Probes {
public:
    using OnCreate = std::function<void(const QString&)>;
    // Lock, change of operator and about are left out because those entries open their real
    // dialogs, which the tests then recognise by class name.
    Probes() {
        for (const MainEntry& e : MainEntries())
            if (e.windowClass && e.action != EntryAction::Separator && e.action != EntryAction::Lock &&
                e.action != EntryAction::Relogin && e.action != EntryAction::About)
                add(str(e.windowClass));
    }
    // The registry is shared by the whole test program, so just the classes added here are taken
    // out again. A leftover would break the test that expects Tfrmcgrk to be unregistered.
    ~Probes() {
        for (const QString& c : mine_)
            UnregisterWindow(c);
    }
    // May be set after construction: the factories look the callback up at the moment a window is
    // made.
    void onCreate(OnCreate f) { onCreate_ = std::move(f); }
    void remove(const QString& c) {
        UnregisterWindow(c);
        mine_.removeAll(c);
    }

private:
    // A class already registered is left alone. This also deals with Tfrmspzl and Tfrmwxgzlx,
    // which two entries each name: the second call returns early, and mine_ lists each class once.
    void add(const QString& c) {
        if (IsWindowRegistered(c))
            return;
        // The factory captures this, so the Probes object must outlive every trigger that may open
        // a window.
        RegisterWindow(c, [this, c](QWidget* parent) {
            // Called before the dialog exists, so what the callback sees is the state the entry
            // had prepared by then.
            if (onCreate_)
                onCreate_(c);
            auto* d = new QDialog(parent);
            d->setObjectName(c);
            d->setProperty("probe", true);
            if (c == u"Tfrmsetquanxian_edit"_s)
                (new QLineEdit(d))->setObjectName(u"EdtName"_s);
            return d;
        });
        mine_ << c;
    }
    QStringList mine_;
    OnCreate onCreate_;
};

QString openedName(const QDialog& d) {
    return d.property("probe").toBool() ? d.objectName() : QString::fromLatin1(d.metaObject()->className());
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { main = std::make_unique<TfrmMain>(); }
    // Destroys the window while the database and the recorder are still there.
    void TearDown() override { main.reset(); }

    QAction* action(const QString& name) { return main->findChild<QAction*>(name); }
    // Triggers the item or button; returns the classes of the windows it opened.
    QStringList trigger(const QString& name) {
        // An empty result means that no modal window opened. That is equally true of a refused
        // entry, a disabled one and one that opens a non-modal window, so callers check the
        // messages or the enabled state as well.
        QStringList opened;
        ModalScript script;
        // Three steps are queued though one window is expected, so that an unexpected second one
        // appears in the result. They record the class and accept nothing.
        for (int i = 0; i < 3; ++i)
            script.then([&opened](QDialog& d) { opened << openedName(d); });
        QAction* a = action(name);
        // EXPECT with a separate null test, because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(a) << name.toStdString();
        if (a)
            a->trigger();
        return opened;
    }
    // No permission column is given, so the new operator has whatever the table defaults to; the
    // refusal test depends on that being no right.
    void addOperatorWithoutRights(const QString& name) {
        tp.db().exec(u"insert into operator (czy, pass) values (?, ?)"_s,
                     {name, EncodePassword(u"1"_s, PasswordKeySetting())});
    }
    // The closing tests use this setting to tell whether a backup was recorded as done.
    QString lastBackDate() { return ReadBaseSetText(tp.db(), u"LastBackDate"); }

    TempProgram tp;
    MsgScript msgs;
    std::unique_ptr<TfrmMain> main;
};

// ---- the entries --------------------------------------------------------

TEST_F(MainWindow, MenusHoldEveryEntryInOrderWithItsGateAndWindow) {
    // The live menus are flattened to one line for each entry, such as "帮助(&H) | 万年历(&W) |
    // W1Click", so that a single list comparison catches a missing, extra, renamed or misplaced
    // entry.
    QStringList shown;
    for (QAction* top : main->menuBar()->actions()) {
        for (QAction* a : top->menu()->actions()) {
            if (a->isSeparator()) {
                shown << top->text() + u" | —"_s;
            } else if (a->menu()) {
                // A sub-menu adds no line for itself; its title becomes part of each item's line,
                // joined with the same arrow the table uses. One level is followed.
                for (QAction* s : a->menu()->actions())
                    shown << top->text() + u" | "_s + a->text() + u" → "_s + s->text() + u" | "_s +
                                 s->objectName();
            } else {
                shown << top->text() + u" | "_s + a->text() + u" | "_s + a->objectName();
            }
        }
    }
    QStringList expected;
    for (const ExpectedEntry& x : Expected) {
        const QString item = str(x.item);
        // A separator has no handler, so its line ends after the dash, just as the live side
        // builds it.
        expected << str(x.group) + u" | "_s + item +
                        (item == u"—"_s ? QString() : u" | "_s + QLatin1StringView(x.handler));
    }
    EXPECT_EQ(shown, expected);

    for (const ExpectedEntry& x : Expected) {
        if (str(x.item) == u"—"_s)
            continue;
        SCOPED_TRACE(x.handler);
        const MainEntry* e = FindMainEntry(QLatin1StringView(x.handler));
        // The lines below dereference the entry, so an unknown handler has to end the test.
        ASSERT_TRUE(e);
        EXPECT_EQ(str(e->permission), QLatin1StringView(x.permission));
        EXPECT_EQ(str(e->windowClass), QLatin1StringView(x.window));
        if (e->permission) {
            // A permission is the name of a column of the operator table, so each one must be
            // among the known columns.
            EXPECT_TRUE(isPermissionColumn(str(e->permission)));
        }
    }
    EXPECT_EQ(action(u"Menu_cw_ghsyfkClick"_s)->toolTip(), u"我公司应该付给供货商的款项"_s);
    EXPECT_EQ(action(u"Menu_cw_ghsytkClick"_s)->toolTip(), u"供货商应退还我公司的款项"_s);
    EXPECT_EQ(action(u"Menu_help_shumingClick"_s)->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MainWindow, ToolBarButtonsInOrderCallTheirMenuHandler) {
    auto* bar = Find<QToolBar>(main.get(), u"ToolBar1"_s);
    ASSERT_TRUE(bar);
    QStringList shown, expected;
    // Name, caption and tip are joined into one string for each button and a separator becomes
    // "|", so position and content are compared together.
    for (QAction* a : bar->actions())
        shown << (a->isSeparator() ? u"|"_s : a->objectName() + u' ' + a->text() + u' ' + a->toolTip());
    for (const ExpectedButton& b : ExpectedButtons)
        expected << (QLatin1StringView(b.name).isEmpty()
                         ? u"|"_s
                         : QLatin1StringView(b.name) + u' ' + str(b.caption) + u' ' + str(b.hint));
    EXPECT_EQ(shown, expected);

    // The sizes have to agree before the loop indexes both tables with the same i.
    ASSERT_EQ(ToolBarEntries().size(), std::size(ExpectedButtons));
    for (size_t i = 0; i < std::size(ExpectedButtons); ++i)
        EXPECT_EQ(QLatin1StringView(ToolBarEntries()[i].handler ? ToolBarEntries()[i].handler : ""),
                  QLatin1StringView(ExpectedButtons[i].handler));
}

TEST_F(MainWindow, EveryGuardedEntryRefusesAnOperatorWithoutTheRight) {
    Probes probes;
    // Needed for the refusals to appear: without a registered window the entries would be
    // disabled, and a disabled action ignores trigger() without a message.
    main->refreshEntries();
    addOperatorWithoutRights(u"无权者"_s);
    // Null reads as no right, the same as false.
    tp.db().exec(u"insert into operator (czy) values ('空权者')"_s);
    // join() puts "=null, " between the names and the last "=null" completes the final one:
    // columns a and b give "a=null, b=null". Column names cannot be bound as parameters, hence the
    // built text.
    tp.db().exec(u"update operator set "_s + permissionColumns().join(u"=null, "_s) +
                 u"=null where czy='空权者'"_s);

    QStringList names;
    for (const MainEntry& e : MainEntries())
        if (e.permission)
            names << QLatin1StringView(e.handler);
    // A separator has a null name and is skipped before its handler is looked up.
    for (const ToolButtonEntry& b : ToolBarEntries())
        if (b.name && FindMainEntry(QLatin1StringView(b.handler))->permission)
            names << QLatin1StringView(b.name);

    // The third name has no row in the table at all, and a missing operator must be refused like
    // one without rights.
    for (const QString& who : {u"无权者"_s, u"空权者"_s, u"没有这个人"_s}) {
        CurrentOperator = who;
        for (const QString& name : names) {
            SCOPED_TRACE((who + u' ' + name).toStdString());
            msgs.clear();
            // No window may open and exactly one message must appear. The compaction entry is in
            // the list too, so its refusal has to come before its question.
            EXPECT_TRUE(trigger(name).isEmpty());
            ASSERT_EQ(msgs.shown().size(), 1);
            EXPECT_EQ(msgs.last().text, Refusal);
            EXPECT_EQ(msgs.last().caption, u"提示"_s);
            EXPECT_EQ(msgs.last().icon, Msg::Icon::Information);
        }
    }
}

TEST_F(MainWindow, EveryGuardedEntryOpensItsWindowForAnOperatorWithTheRight) {
    Probes probes;
    main->refreshEntries();
    for (const MainEntry& e : MainEntries()) {
        // Compaction has a permission but no window: it would ask its question and run, so it has
        // a test of its own.
        if (!e.permission || e.action == EntryAction::Compress)
            continue;
        SCOPED_TRACE(e.handler);
        // CurrentOperator is left as the fixture set it; that operator has to hold every right for
        // this to pass.
        EXPECT_EQ(trigger(QLatin1StringView(e.handler)), QStringList{str(e.windowClass)});
        EXPECT_TRUE(msgs.shown().isEmpty());
    }
    // The buttons open what their menu item opens.
    for (const ToolButtonEntry& b : ToolBarEntries()) {
        // The null test on the name keeps separators, which have no handler to look up, away from
        // FindMainEntry().
        const MainEntry* e = b.name ? FindMainEntry(QLatin1StringView(b.handler)) : nullptr;
        if (e && e->permission) {
            EXPECT_EQ(trigger(QLatin1StringView(b.name)), QStringList{str(e->windowClass)}) << b.name;
        }
    }
}

TEST_F(MainWindow, UngatedEntriesOpenForAnOperatorWithoutRights) {
    Probes probes;
    main->refreshEntries();
    addOperatorWithoutRights(u"无权者"_s);
    CurrentOperator = u"无权者"_s;

    EXPECT_EQ(trigger(u"W1Click"_s), QStringList{u"Tfrmwnl"_s});
    EXPECT_EQ(trigger(u"Menu_help_aboutClick"_s), QStringList{u"Tfrmabout"_s});
    EXPECT_EQ(trigger(u"Menu_system_reloginClick"_s), QStringList{u"Tfrmrelogin"_s});
    EXPECT_EQ(trigger(u"TBtn_ReLogin"_s), QStringList{u"Tfrmrelogin"_s});
    EXPECT_EQ(CurrentOperator, u"无权者"_s); // cancelled: the operator stays

    // The navigation panel is not modal, lives in the main window and is made once.
    EXPECT_TRUE(trigger(u"Menu_help_daohangClick"_s).isEmpty());
    EXPECT_TRUE(trigger(u"TBtn_DaoHang"_s).isEmpty());
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    EXPECT_TRUE(trigger(u"TBtn_Help"_s).isEmpty());
    // The temporary program folder holds no help file, so the entry can only report the path it
    // tried.
    EXPECT_EQ(msgs.last().text, u"没有找到帮助文件〖"_s + tp.dir() + u"help.chm〗！"_s);

    // Answering No keeps the window open for the lock-screen step that follows.
    msgs.answer(Msg::Answer::No);
    EXPECT_TRUE(trigger(u"TBtn_Exit"_s).isEmpty());
    EXPECT_EQ(msgs.last().text, ExitQuestion);

    EXPECT_EQ(trigger(u"TBtn_LiKai"_s), QStringList{u"Tfrmlikai"_s});
    // The messages were not cleared along the way, so this covers every entry triggered in the
    // test.
    EXPECT_FALSE(msgs.texts().contains(Refusal));
}

TEST_F(MainWindow, BothGoodsEntriesAndBothFaultTypeEntriesShareGateAndWindow) {
    Probes probes;
    main->refreshEntries();
    const std::pair<QString, QString> pairs[] = {{u"Menu_BaseSet_spzlClick"_s, u"Menu_ck_spzlClick"_s},
                                                 {u"Menu_BaseSet_gzlxClick"_s, u"Menu_wx_gzlxClick"_s}};
    for (const auto& [a, b] : pairs) {
        const MainEntry* x = FindMainEntry(a);
        const MainEntry* y = FindMainEntry(b);
        EXPECT_EQ(str(x->permission), str(y->permission));
        EXPECT_EQ(trigger(a), trigger(b));
    }
    // Two empty results would also be equal in the loop above, so the window is named here for one
    // entry of each pair.
    EXPECT_EQ(trigger(u"Menu_ck_spzlClick"_s), QStringList{u"Tfrmspzl"_s});
    EXPECT_EQ(trigger(u"Menu_wx_gzlxClick"_s), QStringList{u"Tfrmwxgzlx"_s});
}

TEST_F(MainWindow, EntriesSetTheFlagsTheirWindowReadsBeforeItIsMade) {
    Probes probes;
    main->refreshEntries();
    QStringList seen;
    // Takes the three flags when the window is about to be made. A flag set only after that moment
    // would be recorded with its old value.
    probes.onCreate([&seen](const QString&) {
        seen << u"%1 %2 %3"_s.arg(WxsfInfoForBill).arg(GhsBillFromMenu).arg(KhBillFromMenu);
    });
    // Each flag starts opposite to what its entry must set. The first entry turns the first flag
    // off, "0 0 0"; the second gives "0 1 0"; the third gives "0 1 1", the earlier flag staying on
    // because nothing resets it.
    WxsfInfoForBill = true;
    GhsBillFromMenu = false;
    KhBillFromMenu = false;
    trigger(u"Menu_wx_sfinfoClick"_s);
    trigger(u"Menu_tj_ghsbillClick"_s);
    trigger(u"Menu_tj_khsellClick"_s);
    EXPECT_EQ(seen, (QStringList{u"0 0 0"_s, u"0 1 0"_s, u"0 1 1"_s}));
}

TEST_F(MainWindow, ChangePasswordOpensWithTheOperatorFilledIn) {
    Probes probes;
    main->refreshEntries();
    QString name;
    ModalScript script;
    // The step runs while the dialog is open, so the name must have been filled in before the
    // window was run.
    script.then([&name](QDialog& d) { name = d.findChild<QLineEdit*>(u"EdtName"_s)->text(); });
    action(u"Menu_system_passeditClick"_s)->trigger();
    EXPECT_EQ(name, u"系统管理员"_s);
}

TEST_F(MainWindow, EntryWithoutItsWindowIsDisabledUntilTheWindowIsRegistered) {
    // Nothing registers Tfrmcgrk in this test program.
    ASSERT_FALSE(IsWindowRegistered(u"Tfrmcgrk"_s));
    QAction* item = action(u"Menu_cg_rkClick"_s);
    QAction* button = action(u"TBtn_Spzl"_s);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(action(u"Menu_help_daohangClick"_s)->isEnabled());
    // These entries need nothing from the registry, so they stay enabled even when no window is
    // registered.
    for (const char* always : {"Menu_system_likaiClick", "Menu_system_reloginClick", "Menu_system_exitClick",
                               "Menu_data_compressClick", "Menu_help_shumingClick", "Menu_help_aboutClick"})
        EXPECT_TRUE(action(QLatin1StringView(always))->isEnabled()) << always;
    EXPECT_TRUE(trigger(u"Menu_cg_rkClick"_s).isEmpty());
    // Together with the empty result this tells a disabled entry from a refused one, which would
    // have shown a message.
    EXPECT_TRUE(msgs.shown().isEmpty());

    // The menu that holds the item is found through the action itself, which spares the test the
    // menu's name.
    QMenu* menu = item->associatedObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu*>(item->associatedObjects().first());
    ASSERT_TRUE(menu);
    {
        Probes probes;
        // Opening a menu is what makes the window look at the registry again. Emitting the signal
        // does so without putting a popup on screen, and the tool-bar button is refreshed along
        // with the item.
        emit menu->aboutToShow();
        EXPECT_TRUE(item->isEnabled());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(trigger(u"Menu_cg_rkClick"_s), QStringList{u"Tfrmcgrk"_s});
    }
    emit menu->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainWindow, CompactionAsksThenReports) {
    // After No there is just the question and no report, so nothing was compacted.
    msgs.answer(Msg::Answer::No);
    EXPECT_TRUE(trigger(u"Menu_data_compressClick"_s).isEmpty());
    EXPECT_EQ(msgs.texts(), QStringList{u"确实要压缩和修复数据库文件吗？"_s});

    msgs.clear();
    // Compaction has to succeed although this connection still holds a cached statement.
    tp.db().query(u"select * from kcxx"_s); // a statement left in the cache
    trigger(u"Menu_data_compressClick"_s);
    ASSERT_EQ(msgs.texts().size(), 2);
    EXPECT_EQ(msgs.texts().first(), u"确实要压缩和修复数据库文件吗？"_s);
    // A server says what compaction does there.
    EXPECT_TRUE(msgs.texts().last().startsWith(OnTestServer() ? u"数据库整理成功！"_s : u"数据库压缩和修复成功！"_s))
        << msgs.texts().last().toStdString();
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Information);
}

// Both ways of closing are tried on a new window each. Esc is sent to the button and reaches the
// dialog because the button does not use that key.
TEST(AboutWindow, ShowsTheProductAndClosesByButtonOrEsc) {
    for (bool byEsc : {false, true}) {
        Tfrmabout about;
        about.show();
        Settle();
        EXPECT_EQ(about.windowTitle(), u"关于本软件"_s);
        EXPECT_EQ(Find<QLabel>(&about, u"LblTitle"_s)->text(), u"晴岩手机销售管理系统 V4.0"_s);
        auto* close = Find<QPushButton>(&about, u"BtnClose"_s);
        EXPECT_EQ(close->text(), u"关  闭(&X)"_s);
        if (byEsc) {
            close->setFocus();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(close, &esc);
        } else {
            Click(close);
        }
        Settle();
        EXPECT_FALSE(about.isVisible());
    }
}

// ---- first show, status bar, sign-in windows ------------------------------

TEST_F(MainWindow, CaptionCarriesTheCompanyAfterTheFirstShow) {
    EXPECT_EQ(main->windowTitle(), u"晴岩手机销售管理系统 V4.0"_s);
    // The panel holds its leading blanks from the start; the lunar date is added by the first
    // show.
    EXPECT_EQ(main->panelText(PanelLunar), u"  "_s);

    const std::pair<QString, QString> cases[] = {
        {u"晴岩通讯器材店"_s, u"晴岩手机销售管理系统 V4.0    [晴岩通讯器材店]"_s},
        // No company named: no empty brackets.
        {QString(), u"晴岩手机销售管理系统 V4.0"_s}};
    // A shop on a server names the server and the database after the company.
    const QString shared = OnTestServer() ? u"    "_s + ServerPlace(tp.conninfo()) : QString();
    for (const auto& [company, caption] : cases) {
        WriteBaseSet(tp.db(), u"gs_name", company);
        // A new window for each company, because the caption is completed in the first show and
        // the setting has to be stored before that.
        TfrmMain w;
        EXPECT_TRUE(w.runFirstShow(TfrmMain::Login::Skip));
        EXPECT_EQ(w.windowTitle(), caption + shared);
    }
}

TEST_F(MainWindow, FirstShowWritesTheStatusBarAndTheClockFollowsMidnight) {
    // The clock panel works before the first show, but the date panels stay empty until then.
    main->showTime(QDateTime(QDate(2024, 2, 9), QTime(23, 59, 59)));
    EXPECT_EQ(main->panelText(PanelClock), u"23:59:59"_s);
    EXPECT_TRUE(main->panelText(PanelDate).isEmpty()); // not before the first show

    ASSERT_TRUE(main->runFirstShow(TfrmMain::Login::Skip));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(main->panelText(PanelOperator), u"当前操作员：系统管理员"_s);
    EXPECT_TRUE(main->panelText(PanelEmpty).isEmpty());
    EXPECT_EQ(main->panelText(PanelDate), today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(main->panelText(PanelWeekday), WeekdayName(today));
    TTransDate lunar;
    // The expected text comes from the same converter the program has, so this checks what reaches
    // the panel and not the conversion itself.
    lunar.setDate(today);
    EXPECT_EQ(main->panelText(PanelLunar), u"  农历  "_s + lunar.LunarDateToStr());

    // Chinese New Year's Eve 2024 to New Year's Day, across midnight.
    main->showTime(QDateTime(QDate(2024, 2, 10), QTime(0, 0, 1)));
    EXPECT_EQ(main->panelText(PanelClock), u"00:00:01"_s);
    // The date, weekday and lunar panels must follow the time passed in, although the first show
    // had written today's values.
    EXPECT_EQ(main->panelText(PanelDate), u"2024-02-10"_s);
    EXPECT_EQ(main->panelText(PanelWeekday), u"星期六"_s);
    lunar.setDate(QDate(2024, 2, 10));
    EXPECT_EQ(main->panelText(PanelLunar), u"  农历  "_s + lunar.LunarDateToStr());

    // The last day the lunar table reaches, then a clock set past it: words, not that last day again.
    main->showTime(QDateTime(QDate(2057, 2, 3), QTime(12, 0)));
    EXPECT_EQ(main->panelText(PanelLunar), u"  农历  2056年 12月 30日"_s);
    main->showTime(QDateTime(QDate(2057, 2, 4), QTime(0, 0, 1)));
    EXPECT_EQ(main->panelText(PanelLunar), u"  农历  超出农历表的年份（1900—2056）"_s);
}

TEST_F(MainWindow, LoginCancelledEndsTheProgramBeforeAnythingElse) {
    ModalScript script; // no step: the login is closed
    // A false result tells the caller to stop; the caption without a company and the empty
    // operator panel show that the rest of the first show was not run.
    EXPECT_FALSE(main->runFirstShow());
    EXPECT_TRUE(main->ending());
    EXPECT_EQ(script.opened(), QStringList{u"Tfrmlogin"_s});
    EXPECT_EQ(main->windowTitle(), u"晴岩手机销售管理系统 V4.0"_s);
    EXPECT_TRUE(main->panelText(PanelOperator).isEmpty());
    EXPECT_TRUE(main->close()); // no close question once the program is ending
    EXPECT_TRUE(msgs.shown().isEmpty());
}

TEST_F(MainWindow, LoginAcceptedGoesOnWithTheFirstShow) {
    // Emptied so that the name in the operator panel has to come from the sign-in below.
    CurrentOperator.clear();
    ModalScript script;
    script.then([](QDialog& d) {
        Type(Find(&d, u"PasswordEdt"_s), u"888"_s);
        Click(Find(&d, u"SureBtn"_s));
    });
    EXPECT_TRUE(main->runFirstShow());
    EXPECT_FALSE(main->ending());
    EXPECT_EQ(main->panelText(PanelOperator), u"当前操作员：系统管理员"_s);
    const QString shared = OnTestServer() ? u"    "_s + ServerPlace(tp.conninfo()) : QString();
    EXPECT_EQ(main->windowTitle(), u"晴岩手机销售管理系统 V4.0"_s + shared);
}

TEST_F(MainWindow, ChangeOfOperatorRewritesOperatorAndWeekdayPanels) {
    tp.db().exec(u"insert into operator (czy, pass) values (?, ?)"_s,
                 {u"收银员"_s, EncodePassword(u"abc"_s, PasswordKeySetting())});
    main->runFirstShow(TfrmMain::Login::Skip);
    // Turned on beforehand so that the last check proves the accepted change of operator turned it
    // off.
    ShowAfterUnlock = true;
    ModalScript script;
    script.then([](QDialog& d) {
        Type(Find(&d, u"UserCmb"_s), u"收银员"_s);
        Type(Find(&d, u"PasswordEdt"_s), u"abc"_s);
        Click(Find(&d, u"SureBtn"_s));
    });
    action(u"Menu_system_reloginClick"_s)->trigger();
    EXPECT_EQ(CurrentOperator, u"收银员"_s);
    EXPECT_EQ(main->panelText(PanelOperator), u"当前操作员：收银员"_s);
    EXPECT_EQ(main->panelText(PanelWeekday), WeekdayName(QDate::currentDate()));
    EXPECT_FALSE(ShowAfterUnlock);
}

TEST_F(MainWindow, LockScreenUnlocksOrEndsWithoutTheCloseQuestion) {
    main->runFirstShow(TfrmMain::Login::Skip);
    main->show();
    Settle();
    const QString caption = main->windowTitle();
    {
        ModalScript script;
        bool hiddenMeanwhile = false;
        script.then([&](QDialog& d) {
            // Looked at inside the step, because trigger() returns only after the lock screen has
            // closed and the main window is back.
            hiddenMeanwhile = !main->isVisible();
            Type(Find(&d, u"EdtPass"_s), u"888"_s);
            Click(Find(&d, u"SureBtn"_s));
        });
        action(u"TBtn_LiKai"_s)->trigger();
        EXPECT_TRUE(hiddenMeanwhile);
    }
    Settle();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(ShowAfterUnlock);
    EXPECT_FALSE(main->ending());
    EXPECT_EQ(main->windowTitle(), caption);

    ModalScript script;
    // Leaving by this button ends the program with the main window still hidden, whereas the
    // password above brought it back with its caption unchanged.
    script.then([](QDialog& d) { Click(Find(&d, u"CloseBtn"_s)); });
    action(u"Menu_system_likaiClick"_s)->trigger();
    EXPECT_TRUE(main->ending());
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(msgs.texts().contains(ExitQuestion));
}

TEST_F(MainWindow, TheSignInAndTheLockScreenStayInFrontAndComeBackWithTheMainWindow) {
    // Shown as at start-up, without the posted sign-in: the test runs it.
    ShowAfterUnlock = true;
    main->show();
    Settle();
    ModalScript script;
    script.then([&](QDialog& d) {
        // The parent link is what keeps the sign-in in front of the main window and lets the two
        // be minimised and restored together.
        EXPECT_EQ(d.parentWidget(), main.get());
        // A minimise the window manager offers anyway takes the main window
        // down too, and restoring the main window brings the sign-in back.
        d.showMinimized();
        EXPECT_TRUE(main->isMinimized());
        main->showNormal();
        EXPECT_FALSE(d.isMinimized());
        EXPECT_TRUE(d.isVisible());
        Type(Find(&d, u"PasswordEdt"_s), u"888"_s);
        Click(Find(&d, u"SureBtn"_s));
    });
    EXPECT_TRUE(main->runFirstShow());
    // Behind the lock screen the main window is hidden: the lock screen is the
    // program's only window and does not stay minimised.
    bool restored = false;
    // Added to the same script after its first step has run, so it is the next one to be used, by
    // the lock screen.
    script.then([&](QDialog& d) {
        d.showMinimized();
        Settle();
        // Recorded before the password is typed, since unlocking closes the window and the state
        // could no longer be read.
        restored = d.isVisible() && !d.isMinimized();
        Type(Find(&d, u"EdtPass"_s), u"888"_s);
        Click(Find(&d, u"SureBtn"_s));
    });
    action(u"TBtn_LiKai"_s)->trigger();
    EXPECT_TRUE(restored);
    EXPECT_TRUE(main->isVisible());
    // The checks inside the steps count only if the steps ran, which this confirms.
    EXPECT_TRUE(script.done());
}

// ---- closing and the exit backup ------------------------------------------

class Closing : public MainWindow {
protected:
    // The old date is a marker: any backup recorded as done replaces it. The backup folder is made
    // here because the login normally creates it and these tests do without a login.
    void SetUp() override {
        MainWindow::SetUp();
        WriteBaseSet(tp.db(), u"LastBackDate", u"2001-01-01 00:00:00"_s);
        QDir().mkpath(tp.dir() + u"backup"_s);
    }
    // Turns on the question at exit and sets the target folder. The tests pass "888" where no
    // folder has been chosen.
    void offerBackup(const QString& backpath) {
        WriteBaseSet(tp.db(), u"back_hint", 1);
        WriteBaseSet(tp.db(), u"backpath", backpath);
    }
    // The folder must end in a slash, as the name is simply appended: on 9 February 2024 "/x/"
    // gives "/x/Qy20240209.db".
    QString todaysFile(const QString& folder) {
        return folder + u"Qy"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".db"_s;
    }
    // A file that cannot be opened reads as empty, so compare the result with content that is not
    // empty.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces any earlier content. A failed ASSERT leaves this helper only, and the calling test
    // goes on with the failure recorded.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(Closing, NoToTheQuestionKeepsTheProgramRunning) {
    offerBackup(u"888"_s);
    msgs.answer(Msg::Answer::No);
    // close() returns false when the window ignores the request, and the single message shows that
    // the backup question was never reached.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(msgs.texts(), QStringList{ExitQuestion});
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Question);
    EXPECT_EQ(lastBackDate(), u"2001-01-01 00:00:00"_s);
    EXPECT_FALSE(QFile::exists(todaysFile(tp.dir() + u"backup/"_s)));
}

// offerBackup() is not called, so the question about leaving is the only one asked.
TEST_F(Closing, WithoutTheBackupOfferTheProgramEndsAfterOneQuestion) {
    EXPECT_TRUE(main->close());
    EXPECT_EQ(msgs.texts(), QStringList{ExitQuestion});
    EXPECT_EQ(lastBackDate(), u"2001-01-01 00:00:00"_s);
}

TEST_F(Closing, DecliningTheBackupStillCloses) {
    offerBackup(u"888"_s);
    // The answers are used in order: Yes to leaving, then No to the backup. Declining must not
    // cancel the exit.
    msgs.answer(Msg::Answer::Yes).answer(Msg::Answer::No);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(lastBackDate(), u"2001-01-01 00:00:00"_s);
    EXPECT_FALSE(QFile::exists(todaysFile(tp.dir() + u"backup/"_s)));
}

TEST_F(Closing, BackupGoesToTheChosenFolderOrTheProgramsBackupFolder) {
    QTemporaryDir chosen;
    const std::pair<QString, QString> cases[] = {
        {u"888"_s, tp.dir() + u"backup/"_s},  // no folder chosen yet
        {QString(), tp.dir() + u"backup/"_s}, // empty
        {chosen.path() + u'/', chosen.path() + u'/'},
    };
    for (const auto& [backpath, folder] : cases) {
        SCOPED_TRACE(backpath.toStdString());
        offerBackup(backpath);
        const QString file = todaysFile(folder);
        write(file, "an earlier backup of today"); // a later exit of the day replaces it
        msgs.clear();
        // Taken before closing, to be compared with the same tables read back from the copy.
        const QString data = TablesSnapshot(tp.db(), {"operator", "fieldshow", "kcxx"});
        // Each case closes a window of its own, since a window can be closed for good only once;
        // the fixture's window stays out of it.
        TfrmMain w;
        EXPECT_TRUE(w.close());
        // In order: the question about leaving, the question about the backup with its folder, and
        // the report. The indexes below depend on this count.
        ASSERT_EQ(msgs.shown().size(), 3) << msgs.texts().join(u'|').toStdString();
        EXPECT_EQ(msgs.shown()[1].text,
                  u"您确实要备份数据吗？备份数据将存放\n\n在〖"_s + folder + u"〗中！"_s);
        EXPECT_EQ(msgs.last().text, u"数据已成功备份为〖"_s + file + u"〗文件！"_s);
        EXPECT_EQ(msgs.last().caption, u"退出备份提示"_s);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Information);
        {
            // Opening the copy with the database password shows that it is a usable database. The
            // block closes it again before the folder is listed.
            Db copy(file, DatabasePassword());
            EXPECT_EQ(TablesSnapshot(copy, {"operator", "fieldshow", "kcxx"}), data);
        }
        EXPECT_TRUE(lastBackDate().startsWith(QDate::currentDate().toString(u"yyyy-MM-dd "_s)))
            << lastBackDate().toStdString();
        // The finished backup must be the only file in the folder, so no temporary or partial file
        // may remain.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{file.section(u'/', -1)});
        // Puts the marker back, or the next case would pass on the date this one recorded.
        WriteBaseSet(tp.db(), u"LastBackDate", u"2001-01-01 00:00:00"_s);
    }
}

TEST_F(Closing, FailedCopyIsReportedKeepsTheEarlierFileAndStillCloses) {
    offerBackup(u"888"_s);
    const QString file = todaysFile(tp.dir() + u"backup/"_s);
    write(file, "an earlier backup of today");
    {
        // The copy cannot be written whole, as on a full disk.
        FileSizeLimit limit(8 * 1024);
        // The limit covers the close alone and is lifted with the block, before the files are
        // read. The window has to close even though the copy fails.
        EXPECT_TRUE(main->close());
    }

    ASSERT_EQ(msgs.shown().size(), 3);
    EXPECT_EQ(msgs.last().caption, u"退出备份提示"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_TRUE(msgs.last().text.contains(file)) << msgs.last().text.toStdString();
    // The earlier backup must come through byte for byte, so a new copy may not be written
    // straight over it.
    EXPECT_EQ(read(file), "an earlier backup of today");
    // A failed backup must not be recorded as done.
    EXPECT_EQ(lastBackDate(), u"2001-01-01 00:00:00"_s);
}

TEST_F(Closing, MissingBackupFolderIsReported) {
    // The folder is named but never created, and the program has to report that; the setting alone
    // does not make the folder exist.
    offerBackup(tp.dir() + u"no such folder/"_s);
    EXPECT_TRUE(main->close());
    ASSERT_EQ(msgs.shown().size(), 3);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_TRUE(msgs.last().text.contains(u"no such folder"_s)) << msgs.last().text.toStdString();
    EXPECT_EQ(lastBackDate(), u"2001-01-01 00:00:00"_s);
}

} // namespace
