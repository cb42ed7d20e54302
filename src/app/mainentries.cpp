/*
 * Holds the constant tables behind the main window's menu bar and tool bar, and the look-up that
 * ties them together. The main window walks each table once while it is built and makes an action
 * for each row that is not a separator. A tool button has no behaviour of its own: its handler
 * name is looked up in the menu table, and the row found there decides the permission, the window
 * and the action. The handler text is therefore a key that must stay equal in both tables. The
 * tables are never written to, so the pointers and spans handed out stay valid while the program
 * runs.
 */
#include "app/mainentries.h"

#include "app/logic/dm.h"

namespace {

using A = EntryAction;

// A separator still needs its group, because the menu builder picks the menu from that column
// before it looks at the action. The caption and handler stay null, which keeps the row out of
// handler look-ups, and the four members not listed take their defaults from the struct. It is
// constexpr so that it can stand inside the table's initialiser like a plain row.
constexpr MainEntry separator(const char16_t* group) {
    return {group, nullptr, nullptr, nullptr, nullptr, nullptr, A::Separator};
}

// These captions double as keys: the menu builder gathers rows into one top-level menu by
// comparing this text, so a group is written through its constant, since a copy that differed by
// one character would start a second menu. The ampersand marks the keyboard mnemonic, here S, and
// the eleven group letters are all different, which a new group should keep so that a letter picks
// one menu.
constexpr const char16_t* Sys = u"系统管理(&S)";
constexpr const char16_t* Base = u"基本设置(&B)";
constexpr const char16_t* Cg = u"采购管理(&I)";
constexpr const char16_t* Xs = u"销售管理(&L)";
constexpr const char16_t* Ck = u"仓库管理(&K)";
constexpr const char16_t* Jbfl = u"价保返利(&F)";
constexpr const char16_t* Cw = u"财务管理(&C)";
constexpr const char16_t* Wx = u"手机维修(&W)";
constexpr const char16_t* Tj = u"统计查询(&T)";
constexpr const char16_t* Data = u"数据维护(&D)";
constexpr const char16_t* Help = u"帮助(&H)";
// Unlike the constants above, this one belongs in the submenu column. Its two rows name Sys as
// their group, so the operator items sit one level below the system menu.
constexpr const char16_t* CzyMenu = u"操作员管理(&M)";

// Row order is screen order: a top-level menu is added to the bar when its first row is met, and
// items follow in sequence. Handlers must be unique because a look-up stops at the first match,
// but windows may repeat: Tfrmspzl is opened by Menu_BaseSet_spzlClick and by Menu_ck_spzlClick,
// both guarded by jbsz_spzl. Initialisers are positional, so a row that wants only a hint must
// first spell out the context flag and value as nullptr and false, and the F1 row also passes a
// null hint to reach the shortcut.
const MainEntry Entries[] = {
    {Sys, nullptr, u"暂时离开(&L)", "Menu_system_likaiClick", nullptr, u"Tfrmlikai", A::Lock},
    {Sys, nullptr, u"更换操作员(&R)", "Menu_system_reloginClick", nullptr, u"Tfrmrelogin", A::Relogin},
    separator(Sys),
    {Sys, nullptr, u"修改口令(&P)", "Menu_system_passeditClick", u"xtgl_pwd_edit", u"Tfrmsetquanxian_edit",
     A::PassEdit},
    {Sys, CzyMenu, u"添加或删除操作员", "Menu_system_czy_add_editClick", u"xtgl_user_add",
     u"Tfrmsetquanxian_add", A::OpenWindow},
    {Sys, CzyMenu, u"设置操作员权限", "Menu_system_czy_quanxianClick", u"xtgl_user_setquxian",
     u"Tfrmsetquanxian", A::OpenWindow},
    {Sys, nullptr, u"公司信息修改(&E)", "Menu_system_editgsClick", u"xtgl_gsxx", u"Tfrmgsxx", A::OpenWindow},
    {Sys, nullptr, u"打印信息设置(&F)", "Menu_system_printtitlesetClick", u"xtgl_printinfo",
     u"Tfrmprinttitleset", A::OpenWindow},
    {Sys, nullptr, u"编号规则设置(&B)", "Menu_system_bhsetClick", u"xtgl_bhgz_set", u"Tfrmbianhaoguize_set",
     A::OpenWindow},
    separator(Sys),
    {Sys, nullptr, u"退出系统(&X)", "Menu_system_exitClick", nullptr, nullptr, A::Exit},

    {Base, nullptr, u"供货商设置(&H)", "Menu_BaseSet_ghsClick", u"jbsz_ghssz", u"Tfrmghsxx", A::OpenWindow},
    {Base, nullptr, u"客户设置(&K)", "Menu_BaseSet_khClick", u"jbsz_khsz", u"Tfrmkhxx", A::OpenWindow},
    {Base, nullptr, u"员工设置(&M)", "Menu_BaseSet_ygClick", u"jbsz_ygsz", u"Tfrmygxx", A::OpenWindow},
    {Base, nullptr, u"仓库设置(&C)", "Menu_BaseSet_ckClick", u"jbsz_cksz", u"Tfrmckxx", A::OpenWindow},
    {Base, nullptr, u"颜色设置(&Y)", "Menu_BaseSet_ysClick", u"jbsz_yssz", u"Tfrmyssz", A::OpenWindow},
    {Base, nullptr, u"计量单位设置(&J)", "Menu_BaseSet_dwClick", u"jbsz_jldwsz", u"Tfrmjldw", A::OpenWindow},
    {Base, nullptr, u"商品资料管理(&S)", "Menu_BaseSet_spzlClick", u"jbsz_spzl", u"Tfrmspzl", A::OpenWindow},
    {Base, nullptr, u"维修故障类型(&X)", "Menu_BaseSet_gzlxClick", u"jbsz_wxgzlx", u"Tfrmwxgzlx",
     A::OpenWindow},

    {Cg, nullptr, u"采购入库(&A)", "Menu_cg_rkClick", u"cggl_cgrk", u"Tfrmcgrk", A::OpenWindow},
    {Cg, nullptr, u"采购入库单管理(&B)", "Menu_cg_rkmanageClick", u"cggl_cgrk_manage", u"Tfrmcgrk_manage",
     A::OpenWindow},
    separator(Cg),
    {Cg, nullptr, u"采购退货(&T)", "Menu_cg_thClick", u"cggl_cgth", u"Tfrmcgth", A::OpenWindow},
    {Cg, nullptr, u"采购退货单管理(&R)", "Menu_cg_thmanageClick", u"cggl_cgth_manage", u"Tfrmcgth_manage",
     A::OpenWindow},

    {Xs, nullptr, u"销售出库(&C)", "Menu_xs_ckClick", u"xsgl_xsck", u"Tfrmxsck", A::OpenWindow},
    {Xs, nullptr, u"POS 销售(&P)", "Menu_xs_posClick", u"xsgl_xsck_pos", u"Tfrmxsck_pos", A::OpenWindow},
    {Xs, nullptr, u"销售出库单管理(&S)", "Menu_xs_ckmanageClick", u"xsgl_xsck_manage", u"Tfrmxsck_manage",
     A::OpenWindow},
    separator(Xs),
    {Xs, nullptr, u"销售退货(&T)", "Menu_xs_thClick", u"xsgl_xsth", u"Tfrmxsth", A::OpenWindow},
    {Xs, nullptr, u"销售退货单管理(&R)", "Menu_xs_thmanageClick", u"xsgl_xsth_manage", u"Tfrmxsth_manage",
     A::OpenWindow},

    {Ck, nullptr, u"商品资料管理(&Z)", "Menu_ck_spzlClick", u"jbsz_spzl", u"Tfrmspzl", A::OpenWindow},
    separator(Ck),
    {Ck, nullptr, u"库存调拨(&D)", "Menu_ck_kcdbClick", u"ckgl_kcdb", u"Tfrmkcdb", A::OpenWindow},
    {Ck, nullptr, u"库存调拨单管理(&E)", "Menu_ck_dbmanageClick", u"ckgl_kcdb_manage", u"Tfrmkcdb_manage",
     A::OpenWindow},
    separator(Ck),
    {Ck, nullptr, u"库存盘点(&P)", "Menu_ck_pdClick", u"ckgl_kcpd", u"Tfrmkcpd", A::OpenWindow},
    {Ck, nullptr, u"库存盘点单管理(&Q)", "Menu_ck_pdmanageClick", u"ckgl_kcpd_manage", u"Tfrmkcpdmanage",
     A::OpenWindow},
    separator(Ck),
    {Ck, nullptr, u"商品库存统计(&T)", "Menu_ck_kctjClick", u"ckgl_kctj", u"Tfrmkctj", A::OpenWindow},
    {Ck, nullptr, u"库存警戒商品(&J)", "Menu_ck_kcjjClick", u"ckgl_kcalert", u"Tfrmspzl_alert",
     A::OpenWindow},
    separator(Ck),
    {Ck, nullptr, u"手机串号分布(&C)", "Menu_ck_ch_searchClick", u"ckgl_chsearch", u"Tfrmchsearch",
     A::OpenWindow},

    {Jbfl, nullptr, u"供货商价保(&B)", "Menu_jbfl_ghsjbClick", u"jbfl_ghsjb", u"Tfrmghsjb", A::OpenWindow},
    {Jbfl, nullptr, u"供货商返利(&L)", "Menu_jbfl_ghsflClick", u"jbfl_ghsfl", u"Tfrmghsfl", A::OpenWindow},
    separator(Jbfl),
    {Jbfl, nullptr, u"供货商价保信息查询(&C)", "Menu_jbfl_ghsjbinfoClick", u"jbfl_ghsjb_info",
     u"Tfrmghsjbinfo", A::OpenWindow},
    {Jbfl, nullptr, u"供货商返利信息查询(&A)", "Menu_jbfl_ghsflinfoClick", u"jbfl_ghsfl_info",
     u"Tfrmghsflinfo", A::OpenWindow},
    separator(Jbfl),
    {Jbfl, nullptr, u"供货商价保返利综合查询(&Z)", "Menu_jbfl_ghsjbflinfoClick", u"jbfl_ghsjbfl_manage",
     u"Tfrmghsjb_fl_manage", A::OpenWindow},
    separator(Jbfl),
    {Jbfl, nullptr, u"客户价保(&J)", "Menu_jbfl_khjbClick", u"jbfl_khjb", u"Tfrmkhjb", A::OpenWindow},
    {Jbfl, nullptr, u"客户返利(&F)", "Menu_jbfl_khflClick", u"jbfl_khfl", u"Tfrmkhfl", A::OpenWindow},
    separator(Jbfl),
    {Jbfl, nullptr, u"客户价保信息查询(&K)", "Menu_jbfl_khjbinfoClick", u"jbfl_khjb_info", u"Tfrmkhjbinfo",
     A::OpenWindow},
    {Jbfl, nullptr, u"客户返利信息查询(&M)", "Menu_jbfl_khflinfoClick", u"jbfl_khfl_info", u"Tfrmkhflinfo",
     A::OpenWindow},
    separator(Jbfl),
    {Jbfl, nullptr, u"客户价保返利综合查询(&Y)", "Menu_jbfl_khjbflinfoClick", u"jbfl_khjbfl_manage",
     u"Tfrmkhjb_fl_manage", A::OpenWindow},

    {Cw, nullptr, u"员工工资及奖惩信息(&G)", "Menu_cw_gzjcClick", u"cwgl_yggzjc", u"Tfrmyggz", A::OpenWindow},
    {Cw, nullptr, u"员工工资明细表(&M)", "Menu_cw_gzinfoClick", u"cwgl_yggzjc_gzmxinfo", u"Tfrmyggz_info",
     A::OpenWindow},
    {Cw, nullptr, u"员工销售业绩及提成(&Y)", "Menu_cw_xsyjClick", u"cwgl_xsyjtc", u"Tfrmyggz_tc_info",
     A::OpenWindow},
    separator(Cw),
    {Cw, nullptr, u"供货商应付款(&F)", "Menu_cw_ghsyfkClick", u"cwgl_ghsyfk", u"Tfrmghsyfk", A::OpenWindow,
     nullptr, false, u"我公司应该付给供货商的款项"},
    {Cw, nullptr, u"供货商应退款(&T)", "Menu_cw_ghsytkClick", u"cwgl_ghsytk", u"Tfrmghsysk", A::OpenWindow,
     nullptr, false, u"供货商应退还我公司的款项"},
    separator(Cw),
    {Cw, nullptr, u"客户应收款(&S)", "Menu_cw_khyskClick", u"cwgl_khysk", u"Tfrmkhysk", A::OpenWindow},
    {Cw, nullptr, u"客户应付款(&K)", "Menu_cw_khyfkClick", u"cwgl_khyfk", u"Tfrmkhytk", A::OpenWindow},

    {Wx, nullptr, u"故障类型设置(&X)", "Menu_wx_gzlxClick", u"jbsz_wxgzlx", u"Tfrmwxgzlx", A::OpenWindow},
    separator(Wx),
    {Wx, nullptr, u"维修受理与结算(&S)", "Menu_wx_sljsClick", u"sjwx_sljs", u"Tfrmwxsl", A::OpenWindow},
    // From the menu the charge enquiry is never tied to one repair order.
    {Wx, nullptr, u"维修收费查询(&C)", "Menu_wx_sfinfoClick", u"sjwx_sfinfo", u"Tfrmwxsl_sf_info",
     A::OpenWindow, &WxsfInfoForBill, false},

    {Tj, nullptr, u"供货商供货情况及帐务查询(&G)", "Menu_tj_ghsbillClick", u"tjcx_ghsbill",
     u"Tfrmghsgh_bill_info", A::OpenWindow, &GhsBillFromMenu, true},
    {Tj, nullptr, u"商品采购情况查询(&Q)", "Menu_tj_spcgrkClick", u"tjcx_cgqk", u"Tfrmsprkinfo",
     A::OpenWindow},
    {Tj, nullptr, u"员工经手采购情况查询(&Y)", "Menu_tj_ygcgthClick", u"tjcx_ygcg", u"Tfrmygcg_info",
     A::OpenWindow},
    separator(Tj),
    {Tj, nullptr, u"商品进销存综合查询(&Z)", "Menu_tj_spjxcClick", u"tjcx_jxczhinfo", u"Tfrmspjxczhinfo",
     A::OpenWindow},
    separator(Tj),
    {Tj, nullptr, u"客户销售情况及帐务查询(&K)", "Menu_tj_khsellClick", u"tjcx_khbill", u"Tfrmkhxs_bill_info",
     A::OpenWindow, &KhBillFromMenu, true},
    {Tj, nullptr, u"商品销售情况查询(&X)", "Menu_tj_spsellinfoClick", u"tjcx_xsqk", u"Tfrmxsspinfo",
     A::OpenWindow},
    {Tj, nullptr, u"员工经手销售情况查询(&S)", "Menu_tj_yyysellClick", u"tjcx_ygxs", u"Tfrmygxs_bill_info",
     A::OpenWindow},
    separator(Tj),
    {Tj, nullptr, u"手机串号综合查询(&H)", "Menu_tj_chClick", u"tjcx_viewch", u"Tfrmviewch_history",
     A::OpenWindow},
    {Tj, nullptr, u"商品销售排行榜(&A)", "Menu_tj_xsindexClick", u"tjcx_xsindex", u"Tfrmspxs_index",
     A::OpenWindow},
    {Tj, nullptr, u"客户销售排行榜(&B)", "Menu_tj_khindexClick", u"tjcx_khindex", u"Tfrmkhxs_index",
     A::OpenWindow},
    {Tj, nullptr, u"营业员销售排行榜(&C)", "Menu_tj_yyyindexClick", u"tjcx_ygindex", u"Tfrmygxs_index",
     A::OpenWindow},

    {Data, nullptr, u"数据备份(&B)", "Menu_data_backupClick", u"sjwh_sjbf", u"Tfrmdatabackup", A::OpenWindow},
    {Data, nullptr, u"数据恢复(&R)", "Menu_data_restoreClick", u"sjwh_sjhf", u"Tfrmdatarestore",
     A::OpenWindow},
    {Data, nullptr, u"数据压缩或修复(&Y)", "Menu_data_compressClick", u"sjwh_sjys", nullptr, A::Compress},
    separator(Data),
    {Data, nullptr, u"数据初始化(&C)", "Menu_data_clearallClick", u"sjwh_sjcsh", u"Tfrmdataclearall",
     A::OpenWindow},

    {Help, nullptr, u"使用说明", "Menu_help_shumingClick", nullptr, nullptr, A::Help, nullptr, false, nullptr,
     u"F1"},
    separator(Help),
    {Help, nullptr, u"系统导航(&H)", "Menu_help_daohangClick", nullptr, u"TfrmNavigation", A::Navigation},
    {Help, nullptr, u"万年历(&W)", "W1Click", nullptr, u"Tfrmwnl", A::OpenWindow},
    separator(Help),
    {Help, nullptr, u"关于(&A)", "Menu_help_aboutClick", nullptr, u"Tfrmabout", A::About},
};

// A row with a null name is a separator; the builder tests the name alone. Each handler must be
// spelt exactly as in the menu table, since the button runs the row found by it: TBtn_Spzl leads
// to Menu_ck_spzlClick, hence to Tfrmspzl under the permission jbsz_spzl. The name also chooses
// the picture in the main window's toolIcon, so a renamed or added button needs an entry there or
// it shows the general file icon.
const ToolButtonEntry ToolButtons[] = {
    {"TBtn_DaoHang", u"系统导航", u"图形界面导航", "Menu_help_daohangClick"},
    {nullptr, nullptr, nullptr, nullptr},
    {"TBtn_LiKai", u"暂时离开", u"暂时离开系统", "Menu_system_likaiClick"},
    {"TBtn_ReLogin", u"更换操作员", u"更换操作员重新登陆", "Menu_system_reloginClick"},
    {nullptr, nullptr, nullptr, nullptr},
    {"TBtn_Spzl", u"商品资料", u"商品基本资料管理", "Menu_ck_spzlClick"},
    {"TBtn_Ghs", u"供货商", u"供货商资料", "Menu_BaseSet_ghsClick"},
    {"TBtn_Khxx", u"客户资料", u"客户资料", "Menu_BaseSet_khClick"},
    {"TBtn_Ygxx", u"员工资料", u"员工资料", "Menu_BaseSet_ygClick"},
    {"TBtn_Alert", u"库存警戒", u"库存警戒商品查询", "Menu_ck_kcjjClick"},
    {nullptr, nullptr, nullptr, nullptr},
    {"TBtn_Wxsl", u"维修受理", u"手机维修受理与结算", "Menu_wx_sljsClick"},
    {"TBtn_Buckup", u"数据备份", u"数据备份", "Menu_data_backupClick"},
    {nullptr, nullptr, nullptr, nullptr},
    {"TBtn_Help", u"使用帮助", u"使用说明", "Menu_help_shumingClick"},
    {nullptr, nullptr, nullptr, nullptr},
    {"TBtn_Exit", u"退出", u"退出系统", "Menu_system_exitClick"},
};

} // namespace

std::span<const MainEntry> MainEntries() {
    // The length is taken from the array itself, so a row can be added or removed without a count
    // to keep in step.
    return Entries;
}

std::span<const ToolButtonEntry> ToolBarEntries() {
    return ToolButtons;
}

// Searches from the top and compares the whole name with case, so "menu_cg_rkclick" does not find
// Menu_cg_rkClick. The result points into the static table; callers may keep it and must not
// delete it. The main window stores such pointers beside its actions and hands them to run() on
// each click.
const MainEntry* FindMainEntry(QAnyStringView handler) {
    // Separators have no handler and are passed over. Without that test their null would be read
    // as an empty Latin-1 string, and a search for an empty name would return the first separator
    // instead of nullptr.
    for (const MainEntry& e : Entries)
        if (e.handler && QAnyStringView::compare(handler, QLatin1StringView(e.handler)) == 0)
            return &e;
    // An unknown name is an ordinary result here, not an error: runEntry turns it into false,
    // while the tool-bar builder asserts that it does not happen.
    return nullptr;
}
