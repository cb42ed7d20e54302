/*
 * Holds the fixed table of permissions and serves it in three forms: the whole tree with its group
 * nodes, a yes/no test for one column name, and the plain list of column names. The table is the
 * single source for all three, so a node added or moved there changes them together.
 * ReadGrantedPermissions and WritePermissions walk the list to read and store an operator's
 * rights, which ties the names here to the columns of the operator table. Everything is constant
 * data, so the functions keep no state and can be called in any order.
 */
#include "app/logic/permissions.h"

#include <QLatin1String>

namespace {

// Groups are nodes of the tree only. A few columns sit outside the group their
// prefix suggests (the goods catalogue under warehouse management, the fault
// types under repair): the tree order is what counts.
constexpr PermissionNode kTree[] = {
    {0, nullptr, u"系统管理"},
    {1, "xtgl_pwd_edit", u"修改口令"},
    {2, "xtgl_user_add", u"添加或删除操作员"},
    {3, "xtgl_user_setquxian", u"设置操作员权限"},
    {4, "xtgl_gsxx", u"公司信息修改"},
    {5, "xtgl_printinfo", u"打印信息设置"},
    {6, "xtgl_bhgz_set", u"编号规则设置"},

    {7, nullptr, u"基本设置"},
    {8, "jbsz_ghssz", u"供货商设置"},
    {9, "jbsz_khsz", u"客户设置"},
    {10, "jbsz_ygsz", u"员工设置"},
    {11, "jbsz_cksz", u"仓库设置"},
    {12, "jbsz_yssz", u"颜色设置"},
    {13, "jbsz_jldwsz", u"计量单位设置"},

    {14, nullptr, u"采购管理"},
    {15, "cggl_cgrk", u"采购入库"},
    {16, "cggl_cgrk_addnew", u"采购入库--添加新商品"},
    {17, "cggl_cgrk_manage", u"采购入库单管理"},
    {18, "cggl_cgrk_manage_fukuan", u"采购入库单管理--付款"},
    {19, "cggl_cgrk_manage_delete", u"采购入库单管理--删除单据"},
    {20, "cggl_cgrk_manage_designer_single", u"采购入库单管理--报表设计(单个入库单)"},
    {21, "cggl_cgrk_manage_designer_all", u"采购入库单管理--报表设计(所有入库单)"},
    {22, "cggl_cgth", u"采购退货"},
    {23, "cggl_cgth_manage", u"采购退货单管理"},
    {24, "cggl_cgth_manage_tuikuan", u"采购退货单管理--退款"},
    {25, "cggl_cgth_manage_delete", u"采购退货单管理--删除单据"},
    {26, "cggl_cgth_manage_designer_single", u"采购退货单管理--报表设计(单个退货单)"},
    {27, "cggl_cgth_manage_designer_all", u"采购退货单管理--报表设计(所有退货单)"},

    {28, nullptr, u"销售管理"},
    {29, "xsgl_xsck", u"销售出库"},
    {30, "xsgl_xsck_manage", u"销售出库单管理"},
    {31, "xsgl_xsck_manage_shoukuan", u"销售出库单管理--收款"},
    {32, "xsgl_xsck_manage_delete", u"销售出库单管理--删除单据"},
    {33, "xsgl_xsck_manage_designer_single", u"销售出库单管理--报表设计(单个销售单)"},
    {34, "xsgl_xsck_manage_designer_all", u"销售出库单管理--报表设计(所有销售单)"},
    {35, "xsgl_xsck_pos", u"POS 销售"},
    {36, "xsgl_xsck_pos_sz", u"POS 销售--小票打印参数设置"},
    {37, "xsgl_xsth", u"销售退货"},
    {38, "xsgl_xsth_manage", u"销售退货单管理"},
    {39, "xsgl_xsth_manage_fukuan", u"销售退货单管理--付款"},
    {40, "xsgl_xsth_manage_delete", u"销售退货单管理--删除单据"},
    {41, "xsgl_xsth_manage_designer_single", u"销售退货单管理--报表设计(单个销售退货单)"},
    {42, "xsgl_xsth_manage_designer_all", u"销售退货单管理--报表设计(所有销售退货单)"},

    {43, nullptr, u"仓库管理"},
    {44, "jbsz_spzl", u"商品资料管理"},
    {45, "jbsz_spzl_addnew", u"商品资料管理--新增商品"},
    {46, "jbsz_spzl_edit", u"商品资料管理--修改商品"},
    {47, "jbsz_spzl_delete", u"商品资料管理--删除商品"},
    {48, "jbsz_spzl_report_designer", u"商品资料管理--报表设计"},
    {49, "jbsz_spzl_in_Excel", u"商品资料管理--导入"},
    {50, "jbsz_spzl_setTc", u"商品资料管理--批量设置提成率"},
    {51, "jbsz_spzl_view_ch", u"商品资料管理--查看串号"},
    {52, "jbsz_spzl_setgrid", u"商品资料管理--设置表格列显示"},
    {53, "jbsz_spzl_savegrid", u"商品资料管理--保存表格的属性"},
    {54, "jbsz_spzl_addlb", u"商品资料管理--新建商品类别"},
    {55, "jbsz_spzl_editlb", u"商品资料管理--修改商品类别"},
    {56, "jbsz_spzl_deletelb", u"商品资料管理--删除商品类别"},
    {57, "ckgl_kcdb", u"库存调拨"},
    {58, "ckgl_kcdb_manage", u"库存调拨单管理"},
    {59, "ckgl_kcdb_manage_delete", u"库存调拨单管理--删除"},
    {60, "ckgl_kcdb_manage_designer_dbd", u"库存调拨单管理--设计调拨单报表"},
    {61, "ckgl_kcdb_manage_designer_dbdhz", u"库存调拨单管理--设计调拨单汇总报表"},
    {62, "ckgl_kcdb_manage_designer_dbdinfo", u"库存调拨单管理--设计调拨单详细报表"},
    {63, "ckgl_kcpd", u"库存盘点"},
    {64, "ckgl_kcpd_manage", u"库存盘点单管理"},
    {65, "ckgl_kcpd_manage_delete", u"库存盘点单管理--删除"},
    {66, "ckgl_kcpd_manage_designer_pdd", u"库存盘点单管理--设计盘点单报表"},
    {67, "ckgl_kcpd_manage_designer_pddhz", u"库存盘点单管理--设计盘点单汇总报表"},
    {68, "ckgl_kcpd_manage_designer_pddinfo", u"库存盘点单管理--设计盘点单详细报表"},
    {69, "ckgl_kctj", u"商品库存统计"},
    {70, "ckgl_kctj_cbj", u"商品库存统计--修改成本价"},
    {71, "ckgl_kctj_report_Designer", u"商品库存统计--报表设计"},
    {72, "ckgl_kcalert", u"库存警戒商品"},
    {73, "ckgl_kcalert_edit", u"库存警戒商品--修改警戒值"},
    {74, "ckgl_kcalert_Designer", u"库存警戒商品--报表设计"},
    {75, "ckgl_chsearch", u"手机串号分布"},
    {76, "ckgl_chsearch_Designer", u"手机串号分布--报表设计"},

    {77, nullptr, u"价保返利"},
    {78, "jbfl_ghsjb", u"供货商价保"},
    {79, "jbfl_ghsfl", u"供货商返利"},
    {80, "jbfl_ghsjb_info", u"供货商价保查询"},
    {81, "jbfl_ghsjb_info_designer", u"供货商价保查询--报表设计"},
    {82, "jbfl_ghsfl_info", u"供货商返利查询"},
    {83, "jbfl_ghsfl_info_designer", u"供货商返利查询--报表设计"},
    {84, "jbfl_ghsjbfl_manage", u"供货商价保返利综合查询"},
    {85, "jbfl_ghsjbfl_manage_tk", u"供货商价保返利综合查询--退款"},
    {86, "jbfl_ghsjbfl_manage_delete", u"供货商价保返利综合查询--删除"},
    {87, "jbfl_ghsjbfl_manage_designer_single_jbd", u"供货商价保返利综合查询--设计价保报表"},
    {88, "jbfl_ghsjbfl_manage_designer_single_fld", u"供货商价保返利综合查询--设计返利报表"},
    {89, "jbfl_ghsjbfl_manage_designer_all", u"供货商价保返利综合查询--设计价保、返利总报表"},
    {90, "jbfl_khjb", u"客户价保"},
    {91, "jbfl_khfl", u"客户返利"},
    {92, "jbfl_khjb_info", u"客户价保查询"},
    {93, "jbfl_khjb_info_designer", u"客户价保查询--报表设计"},
    {94, "jbfl_khfl_info", u"客户返利查询"},
    {95, "jbfl_khfl_info_designer", u"客户返利查询--报表设计"},
    {96, "jbfl_khjbfl_manage", u"客户价保返利综合查询"},
    {97, "jbfl_khjbfl_manage_fk", u"客户价保返利综合查询--付款"},
    {98, "jbfl_khjbfl_manage_delete", u"客户价保返利综合查询--删除"},
    {99, "jbfl_khjbfl_manage_designer_single_jbd", u"客户价保返利综合查询--设计价保报表"},
    {100, "jbfl_khjbfl_manage_designer_single_fld", u"客户价保返利综合查询--设计返利报表"},
    {101, "jbfl_khjbfl_manage_designer_all", u"客户价保返利综合查询--设计价保、返利总报表"},

    {102, nullptr, u"财务管理"},
    {103, "cwgl_yggzjc", u"员工工资及奖惩信息"},
    {104, "cwgl_yggzjc_gzb", u"员工工资及奖惩信息--生成工资表"},
    {105, "cwgl_yggzjc_addjc", u"员工工资及奖惩信息--奖惩信息录入"},
    {106, "cwgl_yggzjc_jcsearch", u"员工工资及奖惩信息--奖惩信息查询"},
    {107, "cwgl_yggzjc_delgzb", u"员工工资及奖惩信息--删除工资数据"},
    {108, "cwgl_yggzjc_gzmxinfo", u"员工工资明细"},
    {109, "cwgl_yggzjc_gzmxinfo_designer", u"员工工资明细--报表设计"},
    {110, "cwgl_xsyjtc", u"员工销售业绩及提成"},
    {111, "cwgl_xsyjtc_designer", u"员工销售业绩及提成--报表设计"},
    {112, "cwgl_ghsyfk", u"供货商应付款"},
    {113, "cwgl_ghsyfk_fk", u"供货商应付款--付款"},
    {114, "cwgl_ghsyfk_designer_single", u"供货商应付款--设计单个应付款报表"},
    {115, "cwgl_ghsyfk_designer_all", u"供货商应付款--设计所有应付款报表"},
    {116, "cwgl_ghsytk", u"供货商应退款"},
    {117, "cwgl_ghsytk_tk", u"供货商应退款--退款"},
    {118, "cwgl_ghsytk_designer_single", u"供货商应退款--设计单个应退款报表"},
    {119, "cwgl_ghsytk_designer_all", u"供货商应退款--设计所有应退款报表"},
    {120, "cwgl_khysk", u"客户应收款"},
    {121, "cwgl_khysk_sk", u"客户应收款--收款"},
    {122, "cwgl_khysk_designer_single", u"客户应收款--设计单个应收款报表"},
    {123, "cwgl_khysk_designer_all", u"客户应收款--设计所有应收款报表"},
    {124, "cwgl_khyfk", u"客户应付款"},
    {125, "cwgl_khyfk_fk", u"客户应付款--付款"},
    {126, "cwgl_khyfk_designer_single", u"客户应付款--设计单个应付款报表"},
    {127, "cwgl_khyfk_designer_all", u"客户应付款--设计所有应付款报表"},

    {128, nullptr, u"手机维修"},
    {129, "jbsz_wxgzlx", u"故障类型设置"},
    {130, "sjwx_sljs", u"维修受理与结算"},
    {131, "sjwx_sljs_wxsl", u"维修受理与结算--维修受理"},
    {132, "sjwx_sljs_wxsf", u"维修受理与结算--维修收费"},
    {133, "sjwx_sljs_qjjs", u"维修受理与结算--取机结算"},
    {134, "sjwx_sljs_delete", u"维修受理与结算--删除维修单"},
    {135, "sjwx_sljs_designer", u"维修受理与结算--报表设计"},
    {136, "sjwx_sfinfo", u"维修收费查询"},
    {137, "sjwx_sfinfo_designer", u"维修收费查询--报表设计"},

    {138, nullptr, u"统计查询"},
    {139, "tjcx_ghsbill", u"供货商供货情况及帐务查询"},
    {140, "tjcx_ghsbill_designer_gh_ls", u"供货商供货情况及帐务查询--供货流水报表设计"},
    {141, "tjcx_ghsbill_designer_gh_hz", u"供货商供货情况及帐务查询--供货汇总报表设计"},
    {142, "tjcx_ghsbill_designer_xs_ls", u"供货商供货情况及帐务查询--销售流水报表设计"},
    {143, "tjcx_ghsbill_designer_xs_hz", u"供货商供货情况及帐务查询--销售汇总报表设计"},
    {144, "tjcx_ghsbill_designer_billinfo", u"供货商供货情况及帐务查询--帐务报表设计"},
    {145, "tjcx_cgqk", u"商品采购情况查询"},
    {146, "tjcx_cgqk_designer_ls", u"商品采购情况查询--采购明细报表设计"},
    {147, "tjcx_cgqk_designer_hz", u"商品采购情况查询--采购汇总报表设计"},
    {148, "tjcx_ygcg", u"员工经手采购情况查询"},
    {149, "tjcx_jxczhinfo", u"商品进销存综合查询"},
    {150, "tjcx_jxczhinfo_designer", u"商品进销存综合查询--报表设计"},
    {151, "tjcx_khbill", u"客户销售情况及帐务查询"},
    {152, "tjcx_khbill_designer_xs_ls", u"客户销售情况及帐务查询--销售流水报表设计"},
    {153, "tjcx_khbill_designer_xs_hz", u"客户销售情况及帐务查询--销售汇总报表设计"},
    {154, "tjcx_khbill_designer_billinfo", u"客户销售情况及帐务查询--帐务报表设计"},
    {155, "tjcx_xsqk", u"商品销售情况查询"},
    {156, "tjcx_xsqk_designer_ls", u"商品销售情况查询--销售明细报表设计"},
    {157, "tjcx_xsqk_designer_hz", u"商品销售情况查询--销售汇总报表设计"},
    {158, "tjcx_ygxs", u"员工经手销售情况查询"},
    {159, "tjcx_viewch", u"手机串号综合查询"},
    {160, "tjcx_viewch_designer", u"手机串号综合查询--报表设计"},
    {161, "tjcx_xsindex", u"商品销售排行榜"},
    {162, "tjcx_khindex", u"客户销售排行榜"},
    {163, "tjcx_ygindex", u"营业员销售排行榜"},

    {164, nullptr, u"数据维护"},
    {165, "sjwh_sjbf", u"数据备份"},
    {166, "sjwh_sjhf", u"数据恢复"},
    {167, "sjwh_sjys", u"数据压缩或修复"},
    {168, "sjwh_sjcsh", u"数据初始化"},
};

} // namespace

// Hands out a view of the table itself, not a copy; the array is static, so the view stays valid
// for the whole run. Group nodes are included, which makes the index in the span equal to the
// node's position: entry 15 is cggl_cgrk with position 15. Nothing checks that the numbers run on
// without gaps, so a node inserted in the middle needs the positions after it raised by one.
std::span<const PermissionNode> permissionTree() {
    return kTree;
}

// Compares whole names and minds case: "cggl_cgrk" is found, while "cggl", "CGGL_CGRK" and a
// caption are not. The name is compared as given, without trimming, so a stray space makes it
// unknown. An accepted name is therefore spelled exactly as in the table, which matters where it
// becomes part of the SQL text.
bool isPermissionColumn(QStringView column) {
    // A plain walk over the 169 nodes is enough here; the table is in tree order, not sorted by
    // name, so a binary search would miss entries.
    for (const PermissionNode& node : kTree) {
        // The group test must come first. A group's null column would become an empty Latin-1
        // string, which equals an empty `column`, so without the test an empty name would pass as
        // a permission. QLatin1String only wraps the literal, so the comparison makes no copy.
        if (!node.isGroup() && column == QLatin1String(node.column))
            return true;
    }
    // Reached for group captions, misspelled names and the empty name alike; the caller can't tell
    // these cases apart.
    return false;
}

// Builds a new list at each call, so a caller may change its own copy freely. WritePermissions
// puts these names unquoted into one update, so a new node needs a plain identifier as its name
// and a matching column in the operator table; otherwise saving the rights of any operator fails,
// while ReadGrantedPermissions merely skips the absent column.
QStringList permissionColumns() {
    QStringList columns;
    for (const PermissionNode& node : kTree) {
        // Groups are left out because they have no column: a null name would become an empty
        // string here, and WritePermissions would make a bare "=?" of it, which is not valid SQL.
        if (!node.isGroup())
            columns.append(QString::fromLatin1(node.column));
    }
    // The list has 159 names, the 169 nodes less the ten groups, so an index in it is not a tree
    // position. For example, cggl_cgrk stands at position 15 but at index 12, because the groups
    // at 0, 7 and 14 come before it.
    return columns;
}
