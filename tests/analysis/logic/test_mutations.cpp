// The shop checker as an oracle: a shop driven through every kind of bill,
// settlement, price protection, rebate, repair, pay and removal is sound,
// and each single-row fault of the catalogue, planted in it, is named.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/invariants.h"
#include "analysis/logic/invariants_rules.h"
#include "app/logic/dm.h"
#include "app/logic/saveorder.h"
#include "app/logic/upgrade.h"
#include "payroll/logic/payroll.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/billno.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "sales/logic/sales_save.h"
#include "sales/logic/ticketbook.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QFile>

#include <functional>
#include <random>
#include <span>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

struct Fault {
    const char* name;
    const char* sql;   // one statement that changes one row
    const char* named; // a reported line contains it
};

// Newest rows of a kind, as the statements below pick them.
#define SAVED_RK "coalesce(rkrq,'')<>''"
#define SAVED_XS "coalesce(xsrq,'')<>''"
#define OTHER_CK "case when ck='总仓' then '分店' else '总仓' end"
#define OTHER_GHS "case when ghs='甲' then '乙' else '甲' end"

const Fault Catalogue[] = {
    // Bills and their lines.
    {"receipt line deleted from a multi-line receipt",
     "delete from rkinfo where id=(select max(id) from rkinfo where " SAVED_RK " and rkid in "
     "(select rkid from rkinfo where " SAVED_RK " group by rkid having count(*)>1))",
     "rkd RK"},
    {"sale line deleted from a multi-line sale",
     "delete from xsinfo where id=(select max(id) from xsinfo where " SAVED_XS " and xsid in "
     "(select xsid from xsinfo where " SAVED_XS " group by xsid having count(*)>1))",
     "xsd XS"},
    {"receipt line amount",
     "update rkinfo set zje=zje+1 where id=(select max(id) from rkinfo where " SAVED_RK ")", "rkinfo "},
    {"receipt line quantity",
     "update rkinfo set sl=sl+1 where id=(select max(id) from rkinfo where " SAVED_RK
     " and coalesce(ch_id,'')='')",
     "rkinfo "},
    {"receipt line price",
     "update rkinfo set jhj=jhj+1 where id=(select max(id) from rkinfo where " SAVED_RK ")", "rkinfo "},
    {"sale line amount",
     "update xsinfo set zje=zje+1 where id=(select max(id) from xsinfo where " SAVED_XS ")", "xsd XS"},
    {"sale line quantity",
     "update xsinfo set sl=sl+1 where id=(select max(id) from xsinfo where " SAVED_XS
     " and coalesce(ch_id,'')='')",
     "spzhd XS"},
    {"sale line price", "update xsinfo set dj=dj+1 where id=(select max(id) from xsinfo where " SAVED_XS ")",
     "spzhd XS"},
    {"purchase return line quantity",
     "update thinfo set sl=sl+1 where id=(select max(id) from thinfo where coalesce(thrq,'')<>'' and "
     "coalesce(ch_id,'')='')",
     "thinfo "},
    {"sales return line amount",
     "update xsthinfo set zje=zje+1 where id=(select max(id) from xsthinfo where coalesce(tsrq,'')<>'')",
     "xsthinfo "},
    {"rebate line amount",
     "update ghsflinfo set zje=zje+1 where id=(select max(id) from ghsflinfo where coalesce(kdrq,'')<>'')",
     "ghsflinfo "},
    {"price protection line amount",
     "update khjbinfo set zje=zje+1 where id=(select max(id) from khjbinfo where coalesce(kdrq,'')<>'')",
     "khjbinfo "},
    {"receipt header due and open moved together",
     "update rkd set yfje=yfje+1, wfje=wfje+1 where id=(select max(id) from rkd)", "rkd RK"},
    {"sale header due and done moved together",
     "update xsd set ysje=ysje+1, ys=ys+1 where id=(select max(id) from xsd where ys>0)", "xsd XS"},
    {"sale on account turned cash",
     "update xsd set fkfs='现付' where id=(select max(id) from xsd where wsje>0)", "xsd XS"},
    // Money records and running accounts.
    {"receipt header done and open moved",
     "update rkd set yf=yf+1, wfje=wfje-1 where id=(select max(id) from rkd)", "its ghsyfkinfo rows"},
    {"supplier payment record deleted", "delete from ghsyfkinfo where id=(select max(id) from ghsyfkinfo)",
     "its ghsyfkinfo rows"},
    {"customer collection record deleted",
     "delete from khyskinfo where id=(select max(id) from khyskinfo where skje>0)", "its khyskinfo rows"},
    {"supplier refund record deleted", "delete from ghsytkinfo where id=(select max(id) from ghsytkinfo)",
     "its ghsytkinfo rows"},
    {"customer payment record deleted",
     "delete from khyfkinfo where id=(select max(id) from khyfkinfo where fkje>0)", "its khyfkinfo rows"},
    {"collection record pointed at a missing bill",
     "update khyskinfo set xsid='XS-missing' where id=(select max(id) from khyskinfo)",
     "khyskinfo (XS-missing)"},
    {"collection record amount", "update khyskinfo set skje=skje+1 where id=(select max(id) from khyskinfo)",
     "its khyskinfo rows"},
    {"supplier account moved together",
     "update ghsyfyt set yfje=yfje+2, yf=yf+1, wfje=wfje+1 where id=(select max(id) from ghsyfyt)",
     "ghsyfyt "},
    {"supplier refund account moved together",
     "update ghsyfyt set ytje=ytje+1, wtje=wtje+1 where id=(select min(id) from ghsyfyt)", "ghsyfyt "},
    {"customer account moved together",
     "update khysyf set ysje=ysje+1, ys=ys+1 where id=(select max(id) from khysyf)", "khysyf "},
    {"customer payable account moved together",
     "update khysyf set yfje=yfje+1, wfje=wfje+1 where id=(select min(id) from khysyf)", "khysyf "},
    {"purchase return twin changed",
     "update ghsytk set yt=yt+1, wtje=wtje-1 where id=(select max(id) from ghsytk where djlx='退货单')",
     "thd TH"},
    {"customer rebate twin changed",
     "update khjbfldtemp set yfje=yfje+1, wfje=wfje+1 where id=(select max(id) from khjbfldtemp)",
     "khjbfldtemp K"},
    // Commission and returnable rows.
    {"commission on sales off by 0.0001",
     "update ygz_tc_info set sjtcje=sjtcje+0.0001, ztcje=ztcje+0.0001 where id=(select max(id) from "
     "ygz_tc_info "
     "where sjtcje<>0)",
     "its rates give"},
    {"commission on profit off by 1",
     "update ygz_tc_info set lrtcje=lrtcje+1, ztcje=ztcje+1 where id=(select max(id) from ygz_tc_info where "
     "lrtcje<>0)",
     "its rates give"},
    {"fixed commission off by 1",
     "update ygz_tc_info set gdtcje=gdtcje+1 where id=(select max(id) from ygz_tc_info)", "its rates give"},
    {"commission total off by 0.0001",
     "update ygz_tc_info set ztcje=ztcje+0.0001 where id=(select max(id) from ygz_tc_info)",
     "its rates give"},
    {"commission row under another salesman",
     "update ygz_tc_info set jsr=case when jsr='李四' then '张三' else '李四' end where id=(select max(id) "
     "from "
     "ygz_tc_info where sl>0)",
     "1 rows, 0 lines"},
    {"return's commission row under another salesman",
     "update ygz_tc_info set jsr=case when jsr='李四' then '张三' else '李四' end where id=(select max(id) "
     "from "
     "ygz_tc_info where sl<0)",
     "1 rows, 0 lines"},
    {"returnable quantity",
     "update xsjl set sl=sl-1 where id=(select max(id) from xsjl where sl>0 and "
     "coalesce(ch_id,'')='')",
     "xsjl XS"},
    {"returnable amount",
     "update xsjl set zje=zje+1 where id=(select max(id) from xsjl where coalesce(ch_id,'')='')", "xsjl XS"},
    {"returnable row under another supplier",
     "update xsjl set ghs=" OTHER_GHS
     " where id=(select max(id) from xsjl where coalesce(ch_id,'')='' and sl>0)",
     "xsjl XS"},
    {"sold-serial row deleted", "delete from xsspinfo where id=(select max(id) from xsspinfo)",
     "not once in xsspinfo"},
    {"returnable serial row deleted", "delete from xsjl where id=(select max(id) from xsjl where ch_id>'')",
     "not once in xsjl"},
    {"serial in stock with a sold row",
     "insert into xsspinfo (xsid, spbh, ch_id) select 'XS-x', spbh, ch_id from spch where id=(select max(id) "
     "from spch)",
     "no such sale of it"},
    // Ledger, holdings and serials.
    {"ledger row quantity",
     "update spzhd set sl=sl+1 where id=(select max(id) from spzhd where bj='rk' and "
     "coalesce(ch_id,'')='')",
     "its movements"},
    {"ledger row warehouse",
     "update spzhd set ck=" OTHER_CK " where id=(select max(id) from spzhd where bj='xs' "
     "and coalesce(ch_id,'')='')",
     "its movements"},
    {"ledger row supplier",
     "update spzhd set ghs=" OTHER_GHS " where id=(select max(id) from spzhd where "
     "bj='rk' and coalesce(ch_id,'')='')",
     "its movements"},
    {"sales return ledger row supplier",
     "update spzhd set ghs=" OTHER_GHS " where id=(select max(id) from spzhd where bj='ts' and "
     "coalesce(ch_id,'')='')",
     "its movements"},
    {"ledger row deleted", "delete from spzhd where id=(select max(id) from spzhd where bj='tk')",
     "spzhd TH"},
    {"holding changed by one", "update sprkinfo set rksl=rksl+1 where id=(select max(id) from sprkinfo)",
     "its movements"},
    {"serial moved to another warehouse",
     "update spch set ck=" OTHER_CK " where id=(select max(id) from spch)", "spch "},
    {"transfer line's date cleared",
     "update dbinfo set dbrq=null where id=(select max(id) from dbinfo where dbrq is not null)",
     "its movements"},
    {"transfer line's quantity",
     "update dbinfo set sl=sl+1 where id=(select max(id) from dbinfo where dbrq is not null and "
     "coalesce(ch_id,'')='')",
     "its movements"},
    {"stocktaking line's date cleared",
     "update pddinfo set pdrq=null where id=(select max(id) from pddinfo where pdrq is not null and yksl<>0)",
     "its movements"},
    {"stocktaking difference",
     "update pddinfo set yksl=yksl+1 where id=(select max(id) from pddinfo where "
     "pdrq is not null)",
     "its movements"},
    // Fields a save copies from its bill onto the rows it writes with it.
    {"ledger row dated another day",
     "update spzhd set kdrq=date(kdrq,'-1 day') where id=(select max(id) from spzhd where bj='xs')",
     "): kdrq"},
    {"ledger row under another customer",
     "update spzhd set kh='路人' where id=(select max(id) from spzhd where bj='xs')", "): kh"},
    {"ledger row labelled as another bill kind",
     "update spzhd set djlx='采购入库' where id=(select max(id) from spzhd where bj='xs')", "): djlx"},
    {"transfer line dated unlike its header",
     "update dbinfo set dbrq=date(dbrq,'-1 day') where id=(select max(id) from dbinfo where dbrq is not "
     "null)",
     "): dbrq"},
    {"stocktaking line in another warehouse",
     "update pddinfo set ck=" OTHER_CK " where id=(select max(id) from pddinfo where pdrq is not null)",
     "): ck"},
    {"stocktaking line's book quantity",
     "update pddinfo set kcsl=kcsl+1 where id=(select max(id) from pddinfo where pdrq is not null)",
     "counted"},
    {"stocktaking line's gain or loss amount",
     "update pddinfo set ykje=ykje+1 where id=(select max(id) from pddinfo where pdrq is not null)",
     "counted"},
    {"receipt header in another warehouse",
     "update rkd set shck=case when shck='总仓' then '分店' else '总仓' end where id=(select max(id) from "
     "rkd)",
     "its rkd"},
    {"receipt header on another day",
     "update rkd set rkrq=date(rkrq,'-1 day') where id=(select max(id) from rkd)", "its rkd"},
    {"sales return header in another warehouse",
     "update xsthd set shck=case when shck='总仓' then '分店' else '总仓' end where id=(select max(id) from "
     "xsthd)",
     "its xsthd"},
    {"sales return header on another day",
     "update xsthd set tsrq=date(tsrq,'-1 day') where id=(select max(id) from xsthd)", "its xsthd"},
    {"sale line under another customer",
     "update xsinfo set khmc='路人' where id=(select max(id) from xsinfo where " SAVED_XS ")", "): khmc"},
    {"collection record under another customer",
     "update khyskinfo set khmc='路人' where id=(select max(id) from khyskinfo)", "): khmc"},
    {"payment record dated before its bill",
     "update ghsyfkinfo set fkrq=date(fkrq,'-40 day') where id=(select max(id) from ghsyfkinfo)", "): fkrq"},
    {"book row on account while its twin says cash",
     "update ghsytk set tkfs='挂帐' where id=(select max(b.id) from ghsytk b join thd t on t.thid=b.djid "
     "where t.tkfs='现付')",
     "): tkfs"},
    {"sale paid in full left on account",
     "update xsd set fkfs='挂帐' where id=(select max(id) from xsd where fkfs='现付' and ysje>0)",
     "on account with nothing open"},
    {"rebate bill's header deleted", "delete from khfld where id=(select max(id) from khfld)", "no khfld"},
    {"commission row in another warehouse",
     "update ygz_tc_info set chck=case when chck='总仓' then '分店' else '总仓' end where id=(select max(id) "
     "from ygz_tc_info)",
     "): chck"},
    {"commission row under another customer",
     "update ygz_tc_info set khmc='路人' where id=(select max(id) from ygz_tc_info)", "): khmc"},
    {"commission row on another day",
     "update ygz_tc_info set rq=date(rq,'-1 day') where id=(select max(id) from ygz_tc_info)", "): rq"},
    {"returnable serial row of 2", "update xsjl set sl=2 where id=(select max(id) from xsjl where ch_id>'')",
     "serial row of sl 2"},
    {"returnable row's price", "update xsjl set dj=dj+1 where id=(select max(id) from xsjl)",
     "no such line of its sale"},
    {"returnable row's salesman",
     "update xsjl set xsjsr=case when xsjsr='李四' then '张三' else '李四' end where id=(select max(id) from "
     "xsjl)",
     "): xsjsr"},
    // Figures a row keeps of its parts, and cost prices.
    {"payroll line total", "update ygz_info set hjje=hjje+1 where id=(select max(id) from ygz_info)",
     "its parts"},
    {"repair order total", "update wxd set wxzfy=wxzfy+1 where id=(select max(id) from wxd)", "its wxdinfo"},
    {"cost price changed with no receipt",
     "update kcxx set cbj=cbj+1 where spbh=(select spbh from spzhd where id=(select max(id) from spzhd where "
     "bj='rk'))",
     "its receipts and price protections give"},
    {"receipt's saved cost-before",
     "update spzhd set qcbj=qcbj+1 where id=(select max(id) from spzhd where bj='rk' and qcbj is not null)",
     "): qcbj"},
    // What a removal puts back, kept on the ledger rows.
    {"first receipt of a goods item keeping a cost of 0 before it",
     "update spzhd set qcbj=0 where id=(select max(id) from spzhd where bj='rk' and qcbj is null)",
     "its goods' cost before it none"},
    {"receipt keeping its cost-before without the stock before it",
     "update spzhd set qkcsl=null where id=(select min(id) from spzhd where bj='rk' and qcbj is not null)",
     "without its qkcsl"},
    {"sale row keeping a cost-before",
     "update spzhd set qcbj=1 where id=(select max(id) from spzhd where bj='xs')", "on a row of xs"},
    {"sales return row keeping a stock-before",
     "update spzhd set qkcsl=0 where id=(select max(id) from spzhd where bj='ts')", "on a row of ts"},
    {"sale row without a serial keeping a day in stock",
     "update spzhd set qrq='2019-01-01' where id=(select max(id) from spzhd where bj='xs' and "
     "coalesce(ch_id,'')='')",
     "qrq 2019-01-01 on a row of xs"},
    {"receipt row keeping a day in stock",
     "update spzhd set qrq=kdrq where id=(select max(id) from spzhd where bj='rk' and ch_id>'')",
     "on a row of rk"},
    {"handset sale keeping the day before its receipt",
     "update spzhd set qrq=date(qrq,'-1 day') where bj='xs' and ch_id='SN-MOVED'", "came into stock on"},
    {"handset sale keeping no day in stock", "update spzhd set qrq=null where bj='xs' and ch_id='SN-MOVED'",
     "qrq cleared"},
    // Pay of every month, its lines and totals.
    {"older month's pay line under another employee's name",
     "update ygz_info set xm=case when xm='李四' then '张三' else '李四' end where id=(select min(id) from "
     "ygz_info)",
     "the employee is"},
    {"older month's pay line total",
     "update ygz_info set tcje=tcje+1 where id=(select min(id) from ygz_info)", "its parts"},
    {"month's totals row deleted", "delete from ygz where id=(select min(id) from ygz)",
     "lines without a ygz row"},
    {"older month's pay line written twice",
     "insert into ygz_info (yf, gh, xm, jbgz, btgz, jcje, tcje, hjje) select yf, gh, xm, jbgz, btgz, jcje, "
     "tcje, hjje from ygz_info where id=(select min(id) from ygz_info)",
     "2 lines"},
    {"bonus entry moved to a month without pay",
     "update ygz_jc_info set rq='2030-01' where id=(select max(id) from ygz_jc_info)", "rq 2030-01"},
    {"older commission row's rates erased and its fixed part raised",
     "update ygz_tc_info set gdtc=null, sjtc=null, lrtc=null, gdtcje=gdtcje+1, ztcje=ztcje+1 where "
     "id=(select min(id) from ygz_tc_info where id>(select min(id) from ygz_tc_info))",
     "no kept rates"},
    // Each salesman's totals as the salesman ranking reads them.
    {"salesman's kept amount total off by 0.0001",
     "update ygz_tc_jsr set zje_w=zje_w+1 where jsr=(select max(jsr) from ygz_tc_jsr)", "ygz_tc_jsr "},
    {"salesman's kept total of what is beyond four places off by 0.0001",
     "update ygz_tc_jsr set ztcje_r=ztcje_r+0.0001 where jsr=(select min(jsr) from ygz_tc_jsr)",
     "ygz_tc_jsr "},
    {"salesman's kept row count", "update ygz_tc_jsr set n=n+1 where jsr=(select max(jsr) from ygz_tc_jsr)",
     "ygz_tc_jsr "},
    // Kept totals of the right value, split as no addition leaves them: the
    // next addition carries from the parts as they are.
    {"salesman's kept amount with its whole part at the carry",
     "update ygz_tc_jsr set zje_w=zje_w+10000000000000000, zje_h=zje_h-1 where jsr=(select max(jsr) from "
     "ygz_tc_jsr)",
     "at or past the carry"},
    {"salesman's kept commission with its whole part near 2^63",
     "update ygz_tc_jsr set ztcje_w=ztcje_w+9220000000000000000, ztcje_h=ztcje_h-922 where jsr=(select "
     "min(jsr) from ygz_tc_jsr)",
     "at or past the carry"},
    {"salesman's kept amount with a rest of 0.0001 and its whole part one lower",
     "update ygz_tc_jsr set zje_w=zje_w-1, zje_r=0.0001 where jsr=(select max(jsr) from ygz_tc_jsr)",
     "beyond four places"},
    {"customer's kept profit with its whole part at the carry",
     "update ygz_tc_kh set lr_w=lr_w+(case when lr_w<0 then -1 else 1 end)*10000000000000000, "
     "lr_h=lr_h-(case when lr_w<0 then -1 else 1 end) where khmc=(select max(khmc) from ygz_tc_kh)",
     "at or past the carry"},
    {"customer's kept amount with a rest of 0.0001 and its whole part one lower",
     "update ygz_tc_kh set zje_w=zje_w-1, zje_r=0.0001 where khmc=(select min(khmc) from ygz_tc_kh)",
     "beyond four places"},
    {"kept totals of a salesman gone from the ledger",
     "insert into ygz_tc_jsr (jsr, n, sl, zje_w) values ('王五', 1, 1, 10000)",
     "ygz_tc_jsr 王五: no ygz_tc_info rows"},
    {"salesman's kept totals deleted", "delete from ygz_tc_jsr where jsr=(select max(jsr) from ygz_tc_jsr)",
     "no ygz_tc_jsr row"},
    // Each customer's totals as the customer ranking reads them.
    {"customer's kept profit total off by 0.0001",
     "update ygz_tc_kh set lr_w=lr_w-1 where khmc=(select max(khmc) from ygz_tc_kh)", "ygz_tc_kh "},
    {"customer's kept quantity", "update ygz_tc_kh set sl=sl+1 where khmc=(select min(khmc) from ygz_tc_kh)",
     "ygz_tc_kh "},
    {"kept totals of a customer gone from the ledger",
     "insert into ygz_tc_kh (khmc, n, sl, zje_w) values ('无此客户', 1, 1, 10000)",
     "ygz_tc_kh 无此客户: no ygz_tc_info rows"},
    {"customer's kept totals deleted", "delete from ygz_tc_kh where khmc=(select max(khmc) from ygz_tc_kh)",
     "no ygz_tc_kh row"},
    // Each goods item's totals as the goods ranking reads them.
    {"goods item's kept commission total off by 0.0001",
     "update ygz_tc_sp set ztcje_w=ztcje_w+1 where spbh=(select max(spbh) from ygz_tc_sp)", "ygz_tc_sp "},
    {"goods item's kept row count", "update ygz_tc_sp set n=n-1 where spbh=(select min(spbh) from ygz_tc_sp)",
     "ygz_tc_sp "},
    {"goods item's kept profit with its whole part at the carry",
     "update ygz_tc_sp set lr_w=lr_w+(case when lr_w<0 then -1 else 1 end)*10000000000000000, "
     "lr_h=lr_h-(case when lr_w<0 then -1 else 1 end) where spbh=(select max(spbh) from ygz_tc_sp)",
     "at or past the carry"},
    {"kept totals of a goods item gone from the ledger",
     "insert into ygz_tc_sp (spbh, n, sl, zje_w) values ('无此商品', 1, 1, 10000)",
     "ygz_tc_sp 无此商品: no ygz_tc_info rows"},
    {"goods item's kept totals deleted", "delete from ygz_tc_sp where spbh=(select max(spbh) from ygz_tc_sp)",
     "no ygz_tc_sp row"},
    // Repairs.
    {"repair picked up but still in repair",
     "update wxd set wxzt='在修' where id=(select max(id) from wxd where coalesce(qjrq,'')<>'')", "wxzt"},
    {"repair picked up with no pick-up day",
     "update wxd set qjrq=null where id=(select max(id) from wxd where wxzt='取机')", "with no qjrq"},
    {"repair picked up before it came in",
     "update wxd set qjrq=date(sxrq,'-1 day') where id=(select max(id) from wxd where wxzt='取机')",
     "came in"},
    {"repair in repair with a total fee",
     "update wxd set wxzt='在修', qjrq=null where id=(select max(id) from wxd where wxzfy>0)",
     "in repair with wxzfy"},
    // Rows beside the bills.
    {"dated transfer line of a serial never received",
     "update dbinfo set ch_id='SN-NEVER' where id=(select max(id) from dbinfo where dbrq is not null)",
     "never came into the shop"},
    {"collection record number used twice",
     "update khyskinfo set skid=(select skid from khyskinfo where id=(select min(id) from khyskinfo)) where "
     "id=(select max(id) from khyskinfo)",
     "2 records"},
    {"save order of a bill that does not exist",
     "update djxh set djh='XS-gone' where id=(select max(id) from djxh where bj='xs')", "no such bill"},
    {"bill holding a second place in the save order",
     "insert into djxh (bj, djh) select bj, djh from djxh where id=(select max(id) from djxh where bj='rk')",
     "a second place"},
    {"bill holding the place of another bill too",
     "update djxh set djh=(select djh from djxh where id=(select min(id) from djxh where bj='xs')) where "
     "id=(select max(id) from djxh where bj='xs')",
     "a second place"},
    {"return part's quantity", "update xsthjl set sl=sl+1 where id=(select max(id) from xsthjl)",
     "its xsthjl parts"},
    {"return part taken from another returnable row",
     "update xsthjl set xsjlid=(select min(id) from xsjl where coalesce(ch_id,'')='') where id=(select "
     "max(id) "
     "from xsthjl)",
     "no returnable row"},
    {"return part deleted", "delete from xsthjl where id=(select max(id) from xsthjl)", "xsthjl parts"},
    {"working line under a saved sale's number",
     "insert into temp_xsinfo (xsid, spbh, sl, computer) select xsid, spbh, 1, substr(xsid_bak, "
     "length(xsid)+1) from xsinfo where id=(select max(id) from xsinfo where " SAVED_XS ")",
     "a sale saved on its computer"},
    {"held sale under a saved sale's number",
     "insert into gdinfo (xsid, computer) select xsid, substr(xsid_bak, length(xsid)+1) from xsinfo where "
     "id=(select max(id) from xsinfo where " SAVED_XS ")",
     "a sale saved on its computer"},
    {"held sale whose lines vanished", "insert into gdinfo (xsid, computer) values ('XS-held', 'PC-X')",
     "without its lines"},
    // Returnable rows of handsets: only under a sale the handset has not
    // come back from.
    {"returnable handset row under a sale it came back from, then went back to its supplier",
     "insert into xsjl (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, ch_id, dj, sl, zje, ghs) select i.xsid, "
     "i.xsrq, i.xsjsr, i.khmc, i.chck, i.spbh, i.spmc, i.ch_id, i.dj, i.sl, i.zje, i.ghs from xsinfo i where "
     "i.id=(select max(x.id) from xsinfo x join xsthinfo t on t.xsid=x.xsid and t.ch_id=x.ch_id where "
     "x.ch_id>'' and "
     "coalesce(t.tsrq,'')<>'')",
     "came back from"},
    {"sold-serial row under a sale the handset came back from",
     "insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, ch_id) select i.xsid, i.xsrq, "
     "i.xsjsr, "
     "i.khmc, i.chck, i.spbh, i.spmc, i.ch_id from xsinfo i where i.id=(select min(x.id) from xsinfo x join "
     "xsthinfo t on t.xsid=x.xsid and t.ch_id=x.ch_id where x.ch_id>'' and coalesce(t.tsrq,'')<>'')",
     "came back from"},
    // A handset bought back is no longer its customer's: the receipt keeps
    // the records of the sale it left on, once each, and nothing else.
    {"oldest sold-serial row of a handset bought back and resold, deleted",
     "delete from xsspinfo where id=(select min(id) from xsspinfo where ch_id='SN-AGAIN')",
     "SN-AGAIN: sold by"},
    {"record of a sale a handset was bought back from and resold, deleted from what its receipt keeps",
     "delete from hgjl where id=(select max(id) from hgjl where bm='xsspinfo' and ch_id='SN-AGAIN')",
     "its xsspinfo record kept 0 times"},
    {"returnable record a receipt keeps of a handset it bought back, deleted",
     "delete from hgjl where id=(select max(id) from hgjl where bm='xsjl' and ch_id='SN-AGAIN')",
     "its xsjl record kept 0 times"},
    {"sold-serial row left with the customer a handset was bought back from",
     "insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, ch_id, dj) select xsid, xsrq, xsjsr, "
     "khmc, chck, spbh, spmc, ch_id, dj from hgjl where id=(select max(id) from hgjl where bm='xsspinfo' and "
     "ch_id='SN-AGAIN')",
     "came back from"},
    {"returnable row left with the customer a handset was bought back from",
     "insert into xsjl (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, ch_id, dj, sl, zje, czy, ghs) select "
     "xsid, "
     "xsrq, xsjsr, khmc, chck, spbh, spmc, ch_id, dj, sl, zje, czy, ghs from hgjl where id=(select max(id) "
     "from "
     "hgjl where bm='xsjl' and ch_id='SN-AGAIN')",
     "came back from"},
    {"record a receipt keeps, moved to the resale",
     "update hgjl set xsid=(select xsid from xsspinfo where ch_id='SN-AGAIN') where id=(select max(id) from "
     "hgjl "
     "where bm='xsspinfo' and ch_id='SN-AGAIN')",
     "which bought it back from"},
    {"record a receipt keeps, under another customer",
     "update hgjl set khmc='孙七' where id=(select max(id) from hgjl where bm='xsspinfo' and "
     "ch_id='SN-AGAIN')",
     "khmc \u201c孙七\u201d, its xsd \u201c王五\u201d"},
    // A handset's sold rows and the records a receipt keeps of them repeat
    // the line that sold it: a removal of the receipt puts them back, and a
    // return refunds what they say. SN-AGAIN was first sold from 甲 at 999.
    {"returnable record a receipt keeps, its amount",
     "update hgjl set zje=zje+1 where id=(select max(id) from hgjl where bm='xsjl' and ch_id='SN-AGAIN')",
     "zje 1000 ghs 甲, its sale line spbh P1 dj 999 sl 1 zje 999 ghs 甲"},
    {"returnable record a receipt keeps, its quantity",
     "update hgjl set sl=2 where id=(select max(id) from hgjl where bm='xsjl' and ch_id='SN-AGAIN')",
     "sl 2 zje 999 ghs 甲, its sale line"},
    {"returnable record a receipt keeps, its supplier",
     "update hgjl set ghs='乙' where id=(select max(id) from hgjl where bm='xsjl' and ch_id='SN-AGAIN')",
     "ghs 乙, its sale line"},
    {"sold-serial record a receipt keeps, its price",
     "update hgjl set dj=dj+10 where id=(select max(id) from hgjl where bm='xsspinfo' and ch_id='SN-AGAIN')",
     "(xsspinfo record of XS"},
    {"returnable record a receipt keeps, its goods",
     "update hgjl set spbh='P2' where id=(select max(id) from hgjl where bm='xsjl' and ch_id='SN-AGAIN')",
     "spbh P2 dj 999 sl 1"},
    {"returnable handset row's amount",
     "update xsjl set zje=zje+1 where id=(select max(id) from xsjl where ch_id>'')", ", its sale line"},
    {"sold-serial row's price", "update xsspinfo set dj=dj+10 where id=(select max(id) from xsspinfo)",
     ", its sale line"},
    {"sold-serial row under other goods",
     "update xsspinfo set spbh='P2' where id=(select max(id) from xsspinfo)", ", its sale line spbh P1"},
    // What a count line keeps of when its book quantity was read.
    {"count marker beyond the save order",
     "update pddinfo set pdxh=(select max(id) from djxh)+5 where id=(select max(id) from pddinfo where "
     "pdrq is not null)",
     "beyond the save order"},
    {"count marker cleared",
     "update pddinfo set pdxh=null where id=(select max(id) from pddinfo where pdrq is not null)",
     "pdxh cleared"},
    {"count marker after its count's own place",
     "update pddinfo set pdxh=(select min(id) from djxh where bj='pd' and djh=pddinfo.pddh)+1 where "
     "id=(select min(id) from pddinfo where pdrq is not null and pdxh is not null)",
     "after its count's place"},
    {"count marker before an earlier count of its holding",
     "update pddinfo set pdxh=(select max(x.id) from djxh x join pddinfo o on o.pddh=x.djh where x.bj='pd' "
     "and o.spbh=pddinfo.spbh and o.ghs=pddinfo.ghs and o.pddh<>pddinfo.pddh)-1 where id=(select max(id) "
     "from pddinfo where pdrq is not null)",
     "before the count of its holding"},
    {"count line valued at another cost price",
     "update pddinfo set cbj=cbj+1, ykje=ykje+yksl where id=(select max(id) from pddinfo where pdrq is not "
     "null "
     "and yksl<>0)",
     "when counted"},
    // Modes, parts and rows beside the bills.
    {"rebate header saved in cash while its book row is on account",
     "update ghsfld set tkfs='现付' where id=(select max(h.id) from ghsfld h join ghsytk b on b.djid=h.flid "
     "where b.tkfs='挂帐')",
     "ghsfld "},
    {"return part's profit", "update xsthjl set lr=lr+1 where id=(select max(id) from xsthjl where sl<>0)",
     "its share of its return's profit"},
    {"return's commission row under a raised rate",
     "update ygz_tc_info set lrtc=lrtc+1 where id=(select max(id) from ygz_tc_info where sl<0 and lrtcje<>0)",
     "its sale's"},
    {"return's commission total apart from its parts",
     "update ygz_tc_info set ztcje=ztcje+0.0001 where id=(select max(id) from ygz_tc_info where sl<0)",
     "its parts give"},
    {"return part of a line all back taking back less than it earned",
     "update xsthjl set lrtcje=lrtcje-0.0001, ztcje=ztcje-0.0001 where id=(select max(j.id) from xsthjl j "
     "join xsjl s on s.id=j.xsjlid where s.sl=0 and coalesce(s.ch_id,'')='' and j.lrtcje<>0)",
     "all back"},
    {"handset's return part taking back less than its sale earned",
     "update xsthjl set gdtcje=gdtcje-1, ztcje=ztcje-1 where id=(select max(j.id) from xsthjl j join "
     "xsthinfo "
     "t on t.id=j.thmxid where trim(coalesce(t.ch_id,''))<>'' and j.gdtcje>=1)",
     "all back"},
    {"repair charge dated before its order came in",
     "update wxdinfo set wxrq=date((select w.sxrq from wxd w where w.wxdh=wxdinfo.wxdh),'-1 day') where "
     "id=(select max(id) from wxdinfo)",
     "the order came in"},
    {"till working line's amount",
     "update temp_xsinfo set zje=zje+1 where id=(select max(id) from temp_xsinfo)", "dj × sl × zk"},
    {"till sale's retail label cleared",
     "update xsd set xslx=null where id=(select max(id) from xsd where xslx='零售')", "xslx"},
    {"settings row deleted", "delete from baseset", "baseset: 0 rows"},
    {"settings row written twice", "insert into baseset (gs_name) select gs_name from baseset",
     "baseset: 2 rows"},
    // Names the bills carry.
    {"warehouse renamed in its list only", "update ckxx set ckmc='总仓二' where ckmc='总仓'",
     "\u201c总仓\u201d: not in ckxx"},
    {"supplier deleted while bills name it", "delete from ghsxx where ghsmc='乙'",
     "\u201c乙\u201d: not in ghsxx"},
    {"employee deleted while bills name them", "delete from ygxx where xm='李四'",
     "\u201c李四\u201d: not in ygxx"},
    // The employee bill list beside its bills.
    {"employee bill list's profit",
     "update tempygb set lr=lr+1 where id=(select max(id) from tempygb where "
     "djlx='销售出库')",
     "tempygb "},
    {"employee bill list's row of a receipt lost",
     "delete from tempygb where id=(select max(id) from tempygb "
     "where djlx='采购入库')",
     "no row in tempygb"},
    {"customer deleted while bills name them",
     "delete from khxx where khmc=(select kh from spzhd where id=(select max(id) from spzhd where bj='xs'))",
     ": not in khxx"},
    {"employee bill list's amount due off by 0.0001",
     "update tempygb set ysje=ysje+0.0001 where id=(select max(id) from tempygb where djlx='采购入库')",
     "tempygb "},
    {"employee bill list's profit off by 0.0001",
     "update tempygb set lr=lr+0.0001 where id=(select max(id) from tempygb where djlx='销售出库')",
     "tempygb "},
    {"employee bill list's writing mark beside its record of the whole list",
     "insert into tempygb_fill (upto) values (0)", "tempygb_fill: a writing's mark 0 beside"},
    {"warehouse listed twice", "insert into ckxx (ckmc, pyjm) values ('分店', 'FD')",
     "ckxx ckmc \u201c分店\u201d: 2 entries"},
    {"customer listed twice", "insert into khxx (khmc, pyjm) values ('赵六', 'ZL')",
     "khxx khmc \u201c赵六\u201d: 2 entries"},
    // The save order hands out each place once.
    {"save order's sequence set behind its newest place",
     "update sqlite_sequence set seq=(select max(id) from djxh)-1 where name='djxh'",
     "sqlite_sequence djxh: seq"},
    {"save order's sequence row deleted", "delete from sqlite_sequence where name='djxh'", "no djxh row"},
    // Handsets: in stock since their receipt, moved from where they were.
    {"handset in stock dated before its receipt",
     "update spch set rq=date(rq,'-1 day') where ch_id='SN-LATE'", "spch SN-LATE: rq"},
    {"handset moved out of a warehouse before it came in",
     "update dbinfo set ch_id='SN-LATE' where ch_id='SN-MOVED'", "SN-LATE moved out of 总仓 on"},
    // Two tills on one file.
    {"held order written again under another till",
     "insert into gdinfo (xsid, xsrq, khmc, spmcinfo, ck, jsr, czy, bz, computer) select xsid, xsrq, khmc, "
     "spmcinfo, ck, jsr, czy, bz, 'PC-B' from gdinfo where id=(select max(id) from gdinfo)",
     "on PC-B lists"},
    {"held order written twice on its till",
     "insert into gdinfo (xsid, xsrq, khmc, spmcinfo, ck, jsr, czy, bz, computer) select xsid, xsrq, khmc, "
     "spmcinfo, ck, jsr, czy, bz, computer from gdinfo where id=(select max(id) from gdinfo)",
     "held 2 times"},
    {"one line of a held order moved to another till",
     "update temp_xsinfo set computer='PC-B' where id=(select min(id) from temp_xsinfo where "
     "computer='PC-A' and ch_id>'')",
     "on PC-A lists"},
    {"one handset on the working lines of two tills",
     "update temp_xsinfo set ch_id='SN-HELD' where computer='PC-B'", "SN-HELD: on 2 working lines"},
    // Repairs and rebates under their numbers and dates.
    {"repair charge dated after its phone was picked up",
     "update wxdinfo set wxrq=date((select w.qjrq from wxd w where w.wxdh=wxdinfo.wxdh),'+1 day') where "
     "id=(select max(i.id) from wxdinfo i join wxd w on w.wxdh=i.wxdh where coalesce(w.qjrq,'')<>'')",
     "the phone was picked up"},
    {"repair order number used twice",
     "update wxd set wxdh=(select wxdh from wxd where id=(select min(id) from wxd)) where id=(select max(id) "
     "from wxd)",
     "orders under one number"},
    {"supplier rebate number used twice",
     "update ghsfld set flid=(select flid from ghsfld where id=(select min(id) from ghsfld)) where "
     "id=(select max(id) from ghsfld)",
     "bills under one number"},
    {"rebate header settled since turned to cash",
     "update ghsfld set tkfs='现付' where id=(select max(h.id) from ghsfld h join ghsytk b on "
     "b.djid=h.flid where b.tkfs='现付' and h.tkfs='挂帐')",
     "saved in cash on"},
    {"return line naming the returnable row of another sale",
     "update xsthinfo set xsjlid=(select min(id) from xsjl where coalesce(ch_id,'')='' and "
     "xsid<>xsthinfo.xsid) where id=(select max(id) from xsthinfo where coalesce(xsjlid,0)<>0)",
     "comes back from xsjl"},
    // Settings the books rely on.
    {"goods-code length of 11", "update baseset set spbh_len=11", "spbh_len \u201c11\u201d"},
    {"employee-number prefix of 11 characters", "update baseset set yggh_first='YG123456789'",
     "yggh_first \u201cYG123456789\u201d, 11 characters"},
    {"last backup that is no time", "update baseset set LastBackDate='2019-02-30 10:00:00'",
     "LastBackDate \u201c2019-02-30 10:00:00\u201d is no time"},
    // Figures the file keeps exactly.
    {"preset price beyond what the file keeps exactly", "update kcxx set sj=549755813888 where spbh='G3'",
     "kcxx 6: sj 549755813888.0000, beyond"},
    {"repair prepayment beyond what the file keeps exactly",
     "update wxd set yswxfy=-600000000000 where id=(select max(id) from wxd)",
     "yswxfy -600000000000.0000, beyond"},
    // Figures kept to four places, as numbers.
    {"text in a money column", "update xsd set wsje='九十九' where id=(select max(id) from xsd where wsje=0)",
     "wsje \u201c九十九\u201d, no number"},
    {"preset price of five places", "update kcxx set sj=20.00005 where spbh='G3'", "sj 20.00005, not kept"},
    {"bill total off by 0.00003", "update rkd set yfje=yfje+0.00003 where id=(select max(id) from rkd)",
     "not kept to four places"},
    {"sale's received and open amounts off by 0.00004",
     "update xsd set ys=ys+0.00004, wsje=wsje+0.00004 where id=(select max(id) from xsd where wsje>0)",
     "not kept to four places"},
    // The removals' records: each names places of its own in the save
    // order, after its bill's, and every place no bill holds is one of them.
    {"removed bill's place set to a bill that stands",
     "update djsc set djxh=(select max(id) from djxh where bj='rk') where id=(select min(id) from djsc where "
     "bj='rk')",
     "that stands"},
    {"removal's place past the save order",
     "update djsc set scxh=(select seq from sqlite_sequence where name='djxh')+1 where id=(select min(id) "
     "from djsc "
     "where bj='rk')",
     "beyond the save order's"},
    {"removal's place set to a standing sale's",
     "update djsc set scxh=(select max(id) from djxh where bj='xs') where id=(select min(id) from djsc where "
     "bj='rk')",
     ", the place of xs "},
    {"removed bill's place after its removal's",
     "update djsc set djxh=scxh+1 where id=(select min(id) from djsc where bj='rk')",
     "not before its removal"},
    {"only row of a removal deleted", "delete from djsc where bj='pd'", "no removal was noted"},
    {"removal of an unknown kind",
     "update djsc set bj='zz' where id=(select min(id) from djsc where bj='rk')", "no kind of bill or mark"},
    {"two removals at one place",
     "update djsc set scxh=(select min(scxh) from djsc where bj='rk') where bj='pd'",
     "the place of the removal of rk"},
    // A count's book against the holding at the place it was read.
    {"count line's book and count raised together",
     "update pddinfo set kcsl=kcsl+1, pdsl=pdsl+1 where id=(select max(id) from pddinfo where pdrq is not "
     "null and "
     "pdxh is not null)",
     "at pdxh"},
    {"oldest count line's book and count lowered together",
     "update pddinfo set kcsl=kcsl-1, pdsl=pdsl-1 where id=(select min(id) from pddinfo where pdrq is not "
     "null and "
     "pdxh is not null)",
     "at pdxh"},
    {"count line read before the receipt of 6 its book holds",
     "update pddinfo set pdxh=(select max(x.id) from djxh x join spzhd z on z.djh=x.djh and z.bj=x.bj where "
     "x.bj='rk' and z.spbh=pddinfo.spbh and z.ghs=pddinfo.ghs and z.ck=pddinfo.ck and x.id<=pddinfo.pdxh)-1 "
     "where id=(select max(id) from pddinfo where spbh='G1' and pdrq is not null and pdxh is not null)",
     "at pdxh"},
    // The till's checkout ids.
    {"one checkout id on two sales",
     "update xsd set jzid=(select min(jzid) from xsd) where id=(select max(id) from xsd where jzid>(select "
     "min(jzid) from xsd))",
     "on 2 sales"},
    {"checkout id on a sales-out bill",
     "update xsd set jzid='00000000-0000-4000-8000-000000000001' where id=(select max(id) from xsd where "
     "jzid is "
     "null and fkfs='挂帐')",
     "not the till's"},
    // Only a transfer, count or price protection an upgrade placed keeps the
    // span of places it may have had.
    {"span of places given to a receipt",
     "update djxh set zq=id-2, zh=id+2 where id=(select max(id) from djxh where bj='rk')",
     "whose place is always known"},
    {"span of places given to a transfer this version saved",
     "update djxh set zq=id-1, zh=id+2 where id=(select max(id) from djxh where bj='db')",
     "after every upgrade"},
};

#undef SAVED_RK
#undef SAVED_XS
#undef OTHER_CK
#undef OTHER_GHS

class MutationTest : public ::testing::Test {
protected:
    // A quarter of business at random, then a sale of one accessory from
    // both suppliers' holdings taken back in one line.
    void SetUp() override {
        shop.seedShop();
        std::mt19937 rng(33);
        shop.runMonths(rng, QDate(2019, 1, 1), 3, 6);
        // A handset sold, bought back from the other supplier and sold again.
        const QDate resold(2019, 4, 1);
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-AGAIN"_s, u"甲"_s}}, {}, resold);
        shop.sell({{u"P1"_s, "999", 1, u"SN-AGAIN"_s, u"甲"_s}}, OnAccount(), resold);
        shop.receive(u"乙"_s, {{u"P1"_s, "880.5", 1, u"SN-AGAIN"_s, u"乙"_s}}, {}, resold);
        shop.sell({{u"P1"_s, "1099", 1, u"SN-AGAIN"_s, u"乙"_s}}, OnAccount(), resold, u"赵六"_s);
        const QDate day(2019, 4, 2);
        // A handset sold and taken back.
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-BACK"_s, u"甲"_s}}, {}, day);
        const QString handset = shop.sell({{u"P1"_s, "999", 1, u"SN-BACK"_s, u"甲"_s}}, OnAccount(), day);
        shop.takeBack(handset, {{u"P1"_s, "999", 1, u"SN-BACK"_s}}, OnAccount(), day);
        // Another taken back and sent back to its supplier.
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-GONE"_s, u"甲"_s}}, {}, day);
        const QString gone = shop.sell({{u"P1"_s, "999", 1, u"SN-GONE"_s, u"甲"_s}}, OnAccount(), day);
        shop.takeBack(gone, {{u"P1"_s, "999", 1, u"SN-GONE"_s}}, OnAccount(), day);
        shop.returnToSupplier(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-GONE"_s, u"甲"_s}}, {}, day);
        // A removal that stands: the newest receipt, taken back at once.
        RemoveReceipt(db(), shop.receive(u"甲"_s, {{u"G3"_s, "7.125", 2, {}, u"甲"_s}}, {}, day));
        shop.receive(u"甲"_s, {{u"G2"_s, "15", 4, {}, u"甲"_s}}, {}, day);
        shop.receive(u"乙"_s, {{u"G2"_s, "16", 4, {}, u"乙"_s}}, {}, day);
        const QString sale =
            shop.sell({{u"G2"_s, "35", 1, {}, u"甲"_s}, {u"G2"_s, "35", 2, {}, u"乙"_s}}, OnAccount(), day);
        shop.takeBack(sale, {{u"G2"_s, "35", 2}}, OnAccount(), day);
        AddBonusEntry(db(), {QDate(2019, 2, 20), u"0001"_s, Currency(50), u"全勤"_s, Admin});
        // A rebate left on account, another refunded in part and settled
        // since; a holding counted twice, then received dearer.
        shop.supplierPp(false, u"甲"_s, {u"G2"_s, u"G2"_s, {}, {}, {}, {}}, Currency(), Currency(2), 1,
                        OnAccount(), day);
        const QString rebate = shop.supplierPp(false, u"乙"_s, {u"G2"_s, u"G2"_s, {}, {}, {}, {}}, Currency(),
                                               Currency(3), 2, OnAccount(u"1"_s), day);
        shop.settle(SettleKind::SupplierRefund, rebate, Currency(5), day);
        // An accessory's holding counted right after 6 came in.
        shop.receive(u"甲"_s, {{u"G1"_s, "10", 6, {}, u"甲"_s}}, {}, day);
        shop.stocktake(u"G1"_s, u"甲"_s,
                       db().scalar(u"select rksl from sprkinfo where spbh='G1' and ck=? and ghs='甲'"_s, {Store})
                           .toLongLong(),
                       day);
        const qint64 book =
            db().scalar(u"select rksl from sprkinfo where spbh='G2' and ck=? and ghs='甲'"_s, {Store}).toLongLong();
        shop.stocktake(u"G2"_s, u"甲"_s, book + 1, day);
        shop.stocktake(u"G2"_s, u"甲"_s, book, day);
        // A count that found what the book held, removed: no holding changed.
        removeStocktaking(db(), shop.stocktake(u"G2"_s, u"甲"_s, book, day));
        shop.receive(u"甲"_s, {{u"G2"_s, "40", 2, {}, u"甲"_s}}, {}, day);
        // An accessory taken back from the returnable row it was picked from.
        shop.receive(u"甲"_s, {{u"G1"_s, "10", 5, {}, u"甲"_s}}, {}, day);
        const QString picked = shop.sell({{u"G1"_s, "20", 3, {}, u"甲"_s}}, OnAccount(), day);
        const qint64 row = db().scalar(u"select id from xsjl where xsid=?"_s, {picked}).toLongLong();
        shop.takeBack(picked, {{u"G1"_s, "20", 1, {}, u"甲"_s, {}, row}}, OnAccount(), day);
        // A handset moved to the branch and sold there; another received a day later.
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-MOVED"_s, u"甲"_s}}, {}, day);
        shop.transfer({{u"P1"_s, "900", 1, u"SN-MOVED"_s, u"甲"_s}}, day);
        shop.sell({{u"P1"_s, "999", 1, u"SN-MOVED"_s, u"甲"_s}}, OnAccount(), day, Customer, Branch);
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-LATE"_s, u"甲"_s}}, {}, day.addDays(1));
        // A till sale of an accessory and a handset held, taken back and a
        // line added; a second till entering a sale under the same number.
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-HELD"_s, u"甲"_s}}, {}, day);
        const QString held = NextPosSaleNo(db(), day, u"PC-A"_s);
        ASSERT_EQ(shop.enter(held, u"G2"_s), QString());
        ASSERT_EQ(shop.enter(held, u"SN-HELD"_s), QString());
        ASSERT_TRUE(shop.hold(held, day));
        ASSERT_EQ(shop.enter(held, u"G1"_s), QString());
        ShopDriver second{db(), u"PC-B"_s};
        ASSERT_EQ(NextPosSaleNo(db(), day, u"PC-B"_s), held);
        ASSERT_EQ(second.enter(held, u"G2"_s), QString());
        // The employee bill list opened once, and a sale settled since.
        UpdateEmployeeBills(db());
        const QString open =
            db().scalar(u"select xsid from xsd where wsje>0 order by id limit 1"_s).toString();
        shop.settle(SettleKind::CustomerCollection, open, Currency(1), day);
    }

    Db& db() { return program.db(); }

    // G1 under the commission `rates`, received from 甲 at 10 and sold on
    // account: the sale.
    QString sellG1OnAccount(const char* rates, int n, const char* price, QDate day) {
        db().exec(u"update kcxx set %1 where spbh='G1'"_s.arg(QLatin1String(rates)));
        shop.receive(u"甲"_s, {{u"G1"_s, "10", n, {}, u"甲"_s}}, {}, day);
        return shop.sell({{u"G1"_s, price, n, {}, u"甲"_s}}, OnAccount(), day);
    }

    TempProgram program;
    ShopDriver shop{program.db()};
};

// Plants each fault alone, in a savepoint undone after: the faults the
// checker misses or names otherwise; prints how many it flagged.
QStringList missedFaults(Db& db, std::span<const Fault> faults, const char* what) {
    QStringList missed;
    int flagged = 0;
    for (const Fault& f : faults) {
        db.exec(u"savepoint fault"_s);
        int changed = 0;
        try {
            changed = db.exec(QString::fromUtf8(f.sql));
        } catch (const DbError&) {
            // A fault only the file's loose column types can hold (a text
            // in a column of numbers): a server refuses it outright.
            db.exec(u"rollback to fault"_s);
            db.exec(u"release fault"_s);
            if (!OnTestServer())
                throw;
            continue;
        }
        const QStringList found = changed == 1 ? CheckShopInvariants(db) : QStringList();
        db.exec(u"rollback to fault"_s);
        db.exec(u"release fault"_s);
        if (changed != 1) {
            ADD_FAILURE() << f.name << ": changed " << changed << " rows";
            continue;
        }
        flagged += found.isEmpty() ? 0 : 1;
        const QString named = QString::fromUtf8(f.named);
        if (!std::any_of(found.begin(), found.end(), [&](const QString& v) { return v.contains(named); }))
            missed << u"%1 (reported: %2)"_s.arg(QString::fromUtf8(f.name), found.mid(0, 3).join(u"; "_s));
    }
    std::printf("%s: %d faults, %d flagged\n", what, int(faults.size()), flagged);
    return missed;
}

TEST_F(MutationTest, EveryFaultOfTheCatalogueIsNamed) {
    // The business really happened, not only its refusals.
    for (const char* kind :
         {"receipt", "purchase return", "sale", "point of sale", "sales return", "transfer", "stocktaking",
          "settlement", "supplier pp", "customer pp", "repair", "payroll"})
        EXPECT_GT(shop.done.value(QString::fromLatin1(kind)), 0) << kind;
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    const QStringList missed = missedFaults(db(), Catalogue, "catalogue");
    EXPECT_TRUE(missed.isEmpty()) << "not named:\n" << missed.join(u'\n').toStdString();
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// The employee bill list part way through its writing in slices, after a
// first opening: the rows below its mark are read by the lists, so each
// must equal its bill, and no bill below the mark may be without its row.
TEST_F(MutationTest, FaultsOfTheEmployeeBillListWhileItIsWrittenAreNamed) {
    db().execScript(u"delete from tempygb; delete from tempygb_state; delete from tempygb_stale"_s);
    // Half way through the sales.
    const qint64 sales = db().count(u"select count(*) from xsd"_s);
    ASSERT_GT(sales, 10);
    while (db().count(u"select coalesce(max(upto),0) from tempygb_fill"_s) < sales / 2)
        ASSERT_TRUE(UpdateSomeEmployeeBills(db(), 3));
    // A bill settled since.
    const QString open = db().scalar(u"select xsid from xsd where wsje>1 order by id limit 1"_s).toString();
    shop.settle(SettleKind::CustomerCollection, open, Currency(1), QDate(2019, 4, 2));
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());

#define BELOW_MARK                                                                                               \
    "(select max(id) from tempygb where id<(select upto from tempygb_fill) and djh not in "                      \
    "(select djh from tempygb_stale))"
    const Fault faults[] = {
        {"row below the mark off by 0.0001", "update tempygb set wsje=wsje+0.0001 where id=" BELOW_MARK,
         "tempygb "},
        {"row below the mark deleted", "delete from tempygb where id=" BELOW_MARK, "no row in tempygb below"},
        {"handler of a row below the mark swapped",
         "update tempygb set jsr=(select xm from ygxx where xm is not tempygb.jsr limit 1) where id=" BELOW_MARK,
         "jsr \u201c"},
        {"mark raised past bills never written", "update tempygb_fill set upto=upto+3",
         "no row in tempygb below"},
    };
#undef BELOW_MARK
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        db().exec(u"savepoint fault"_s);
        EXPECT_EQ(db().exec(QString::fromUtf8(f.sql)), 1);
        const QString found = CheckShopInvariants(db()).join(u'\n');
        db().exec(u"rollback to fault"_s);
        db().exec(u"release fault"_s);
        EXPECT_TRUE(found.contains(QString::fromUtf8(f.named))) << found.toStdString();
    }
    // Written to its end, sound.
    UpdateEmployeeBills(db());
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A receipt save that put the cost price 100 too high: the sale after it
// takes its profit and commission from that cost, and the rows of both
// agree with each other; the replayed cost names the sale.
TEST_F(MutationTest, ProfitFromAWrongCostIsNamed) {
    const QDate day(2019, 4, 3);
    shop.receive(u"甲"_s, {{u"G2"_s, "15", 2, {}, u"甲"_s}}, {}, day);
    db().exec(u"update kcxx set cbj=cbj+100 where spbh='G2'"_s);
    const QString sale = shop.sell({{u"G2"_s, "35", 1, {}, u"甲"_s}}, OnAccount(), day);
    const QString found = CheckShopInvariants(db()).join(u'\n');
    EXPECT_TRUE(found.contains(u"spzhd %1/G2 (xs): lr"_s.arg(sale))) << found.toStdString();
    EXPECT_TRUE(found.contains(u"kcxx G2: cbj"_s)) << found.toStdString();
}

// The goods' rates may be changed in batch at any time: past commission is
// judged by the rates its sale used, later sales by the new ones.
TEST_F(MutationTest, RatesChangedAfterSalesPass) {
    db().exec(u"update kcxx set gdtc=gdtc+3, sjtc=sjtc+1.5, lrtc=lrtc+2"_s);
    shop.sell({{u"G2"_s, "35", 1, {}, u"甲"_s}}, OnAccount(), QDate(2019, 4, 3));
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
}

// Rates raised between a sale and its returns: each return takes back what
// the sale earned, never more, and the fixed amount once; the shop is sound.
TEST_F(MutationTest, RatesRaisedBeforeReturnsPass) {
    const QDate day(2019, 4, 3);
    shop.receive(u"甲"_s, {{u"G3"_s, "30", 3, {}, u"甲"_s}, {u"P1"_s, "900", 1, u"SN-RAISED"_s, u"甲"_s}}, {}, day);
    const QString sale =
        shop.sell({{u"G3"_s, "60", 3, {}, u"甲"_s}, {u"P1"_s, "999", 1, u"SN-RAISED"_s, u"甲"_s}}, OnAccount(), day);
    db().exec(u"update kcxx set gdtc=gdtc+3, sjtc=sjtc+1.5, lrtc=lrtc+2"_s);
    shop.takeBack(sale, {{u"G3"_s, "60", 1}}, OnAccount(), day.addDays(1));
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
    shop.takeBack(sale, {{u"G3"_s, "60", 2}, {u"P1"_s, "999", 1, u"SN-RAISED"_s}}, OnAccount(), day.addDays(2));
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
    // Back in full, the sale's commission is all taken back.
    EXPECT_NEAR(db().scalar(u"select sum(ztcje) from ygz_tc_info where dh=? or dh in (select tsid from xsthinfo "
                            u"where xsid=?)"_s,
                            {sale, sale})
                    .toDouble(),
                0.0, 1e-9);
}

// A return part of the sale's sign, as a save that rounded each return of a
// line over its own rates once wrote it: the second of two returns gives
// back some of what the first took, the goods item's rate being lowered
// between them, or its piece coming back below its cost. The save writes 0
// there; planted in the part and in the return's row alike, the part is
// named whatever its own amount or profit does.
struct GivenBack {
    const char* name;
    const char* rates;   // of G1, for the sale and the first return
    const char* lowered; // of G1 before the second return, or none
    const char* price;   // the second return's refund price
    const char* column;  // the part planted
    const char* took;    // what the part is named with, gdtcje/sjtcje/lrtcje/ztcje
};

const GivenBack GivenBackCases[] = {
    {"RateLowered", "gdtc=0, sjtc=1, lrtc=0", "sjtc=0.5", "1000", "sjtcje", "0/-0.1/0/-0.1"},
    {"PieceBelowCost", "gdtc=0, sjtc=0, lrtc=10", nullptr, "0.01", "lrtcje", "0/0/-0.1/-0.1"},
};

TEST_F(MutationTest, ReturnPartOfItsSalesSignIsNamed) {
    for (const GivenBack& c : GivenBackCases) {
        SCOPED_TRACE(c.name);
        db().exec(u"savepoint givenback"_s);
        const QDate day(2019, 4, 3);
        db().exec(u"update kcxx set %1 where spbh='G1'"_s.arg(QString::fromLatin1(c.rates)));
        shop.receive(u"甲"_s, {{u"G1"_s, "10", 4, {}, u"甲"_s}}, {}, day);
        const QString sale = shop.sell({{u"G1"_s, "1000", 4, {}, u"甲"_s}}, OnAccount(), day);
        shop.takeBack(sale, {{u"G1"_s, "1000", 2}}, OnAccount(), day);
        if (c.lowered)
            db().exec(u"update kcxx set %1 where spbh='G1'"_s.arg(QString::fromLatin1(c.lowered)));
        const QString second = shop.takeBack(sale, {{u"G1"_s, c.price, 1}}, OnAccount(), day);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        const QString column = QString::fromLatin1(c.column);
        db().exec(u"update ygz_tc_info set %1=0.1, ztcje=0.1 where dh=?"_s.arg(column), {second});
        db().exec(u"update xsthjl set %1=-0.1, ztcje=-0.1 where tsid=?"_s.arg(column), {second});
        const QString found = CheckShopInvariants(db()).join(u'\n');
        EXPECT_TRUE(found.contains(u"(%1): took back gdtcje/sjtcje/lrtcje/ztcje %2, its sale earned"_s.arg(
            second, QString::fromLatin1(c.took))))
            << found.toStdString();
        db().exec(u"rollback to givenback"_s);
        db().exec(u"release givenback"_s);
    }
}

// A return's commission row and its part changed together, so that they
// still agree with each other: a total apart from its parts is named, and a
// line all back whose parts no longer net to 0. G1 sold 4 at 1000 and all
// taken back in one return.
struct Together {
    const char* name;
    QList<const char*> columns; // each taking back 0.0001 more
    const char* named;
};

const Together TogetherCases[] = {
    {"TotalApartFromItsParts", {"ztcje"}, "its parts give"},
    {"LineAllBackNotNetting", {"sjtcje", "ztcje"}, "all back"},
};

TEST_F(MutationTest, ReturnRowAndItsPartChangedTogetherAreNamed) {
    const QDate day(2019, 4, 3);
    const QString sale = sellG1OnAccount("gdtc=1, sjtc=1, lrtc=10", 4, "1000", day);
    const QString back = shop.takeBack(sale, {{u"G1"_s, "1000", 4}}, OnAccount(), day);
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    for (const Together& c : TogetherCases) {
        SCOPED_TRACE(c.name);
        db().exec(u"savepoint together"_s);
        for (const char* column : c.columns) {
            const QString col = QString::fromLatin1(column);
            db().exec(u"update ygz_tc_info set %1=%1-0.0001 where dh=?"_s.arg(col), {back});
            db().exec(u"update xsthjl set %1=%1+0.0001 where tsid=?"_s.arg(col), {back});
        }
        const QString found = CheckShopInvariants(db()).join(u'\n');
        EXPECT_TRUE(found.contains(QString::fromLatin1(c.named))) << found.toStdString();
        db().exec(u"rollback to together"_s);
        db().exec(u"release together"_s);
    }
}

// A handset that came into 总仓, went to 分店 and came back on the 5th, then
// leaves 总仓 on the 5th by each kind of bill. Planted: the transfer back
// dated the 8th, so that the handset left before it last came.
struct LeftEarly {
    const char* name;
    std::function<void(ShopDriver&, const QDate&)> takeOut;
    const char* named; // the row that took it out
};

const LeftEarly LeftEarlyCases[] = {
    {"Sale",
     [](ShopDriver& d, const QDate& day) {
         d.sell({{u"P1"_s, "999", 1, u"SN-BACK-LATE"_s, u"甲"_s}}, OnAccount(), day);
     },
     "spzhd "},
    {"PurchaseReturn",
     [](ShopDriver& d, const QDate& day) {
         d.returnToSupplier(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-BACK-LATE"_s, u"甲"_s}}, {}, day);
     },
     "spzhd "},
    {"Transfer",
     [](ShopDriver& d, const QDate& day) {
         d.transfer({{u"P1"_s, "900", 1, u"SN-BACK-LATE"_s, u"甲"_s}}, day, Store, Branch);
     },
     "dbinfo "},
};

TEST_F(MutationTest, HandsetTakenOutBeforeItLastCameIsNamed) {
    const QDate day(2019, 4, 5);
    for (const LeftEarly& c : LeftEarlyCases) {
        SCOPED_TRACE(c.name);
        db().exec(u"savepoint leftearly"_s);
        shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-BACK-LATE"_s, u"甲"_s}}, {}, day.addDays(-2));
        shop.transfer({{u"P1"_s, "900", 1, u"SN-BACK-LATE"_s, u"甲"_s}}, day.addDays(-1), Store, Branch);
        const QString back =
            shop.transfer({{u"P1"_s, "900", 1, u"SN-BACK-LATE"_s, u"甲"_s}}, day, Branch, Store);
        c.takeOut(shop, day);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        for (const char* table : {"dbd", "dbinfo"})
            db().exec(u"update %1 set dbrq='2019-04-08' where dbid=?"_s.arg(QString::fromLatin1(table)),
                      {back});
        const QStringList found = CheckShopInvariants(db());
        const QString left =
            u"SN-BACK-LATE taken out of 总仓 on 2019-04-05, it came there last on 2019-04-08"_s;
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString& f) {
            return f.startsWith(QString::fromLatin1(c.named)) && f.endsWith(left);
        })) << found.join(u'\n').toStdString();
        db().exec(u"rollback to leftearly"_s);
        db().exec(u"release leftearly"_s);
    }
}

// Nothing comes back before it left. A handset that came into 总仓 on the
// 3rd and left on the 4th, or goods sold on the 4th, come back on the 5th
// by each kind of bill that brings them in. Planted: the bill that brings
// them back dated the 3rd, every date it wrote moved with it. (A transfer
// back so dated also takes the handset out of where it was before it came.)
struct BackEarly {
    const char* name;
    // Saves what leaves and what comes back; returns the kind and number of the latter.
    std::function<std::pair<QString, QString>(ShopDriver&, const QDate& in, const QDate& out,
                                              const QDate& back)>
        run;
    std::vector<const char*> named; // each a part of a finding
};

const BackEarly BackEarlyCases[] = {
    {"HandsetReceivedAgain",
     [](ShopDriver& d, const QDate& in, const QDate& out, const QDate& back) {
         d.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-EARLY"_s, u"甲"_s}}, {}, in);
         d.returnToSupplier(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-EARLY"_s, u"甲"_s}}, {}, out);
         return std::pair{u"rk"_s, d.receive(u"乙"_s, {{u"P1"_s, "880", 1, u"SN-EARLY"_s, u"乙"_s}}, {}, back)};
     },
     {"SN-EARLY brought into 总仓 on 2019-04-03, it left 总仓 on 2019-04-04 (TH"}},
    {"HandsetTakenBack",
     [](ShopDriver& d, const QDate& in, const QDate& out, const QDate& back) {
         d.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-EARLY"_s, u"甲"_s}}, {}, in);
         const QString sale = d.sell({{u"P1"_s, "999", 1, u"SN-EARLY"_s, u"甲"_s}}, OnAccount(), out);
         return std::pair{u"ts"_s, d.takeBack(sale, {{u"P1"_s, "999", 1, u"SN-EARLY"_s}}, OnAccount(), back)};
     },
     {"SN-EARLY brought into 总仓 on 2019-04-03, it left 总仓 on 2019-04-04 (XS",
      "returned on 2019-04-03, before its sale XS"}},
    {"GoodsTakenBack",
     [](ShopDriver& d, const QDate& in, const QDate& out, const QDate& back) {
         d.receive(u"甲"_s, {{u"G1"_s, "10", 3, {}, u"甲"_s}}, {}, in);
         const QString sale = d.sell({{u"G1"_s, "20", 2, {}, u"甲"_s}}, OnAccount(), out);
         return std::pair{u"ts"_s, d.takeBack(sale, {{u"G1"_s, "20", 1}}, OnAccount(), back)};
     },
     {"returned on 2019-04-03, before its sale XS"}},
    {"HandsetTransferredBack",
     [](ShopDriver& d, const QDate& in, const QDate& out, const QDate& back) {
         d.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-EARLY"_s, u"甲"_s}}, {}, in);
         d.transfer({{u"P1"_s, "900", 1, u"SN-EARLY"_s, u"甲"_s}}, out, Store, Branch);
         return std::pair{u"db"_s, d.transfer({{u"P1"_s, "900", 1, u"SN-EARLY"_s, u"甲"_s}}, back, Branch, Store)};
     },
     {"SN-EARLY brought into 总仓 on 2019-04-03, it left 总仓 on 2019-04-04 (DB"}},
};

// Every date the bill of the kind wrote, set to `day`: as the save would
// have written it dated that day.
void redate(Db& db, const QString& kind, const QString& bill, const QString& day) {
    QStringList statements;
    if (kind == u"rk"_s)
        statements = {u"update rkd set rkrq=?1 where rkid=?2"_s, u"update rkinfo set rkrq=?1 where rkid=?2"_s,
                      u"update ghsyfkinfo set fkrq=?1 where rkid=?2"_s,
                      u"update spch set rq=?1 where ch_id in (select ch_id from rkinfo where rkid=?2)"_s};
    else if (kind == u"ts"_s)
        statements = {u"update xsthd set tsrq=?1 where tsid=?2"_s, u"update xsthinfo set tsrq=?1 where tsid=?2"_s,
                      u"update ygz_tc_info set rq=?1, yf=substr(?1,1,7) where dh=?2"_s,
                      u"update khyfk set kdrq=?1 where djid=?2"_s, u"update khyfkinfo set fkrq=?1 where djid=?2"_s};
    else
        statements = {u"update dbd set dbrq=?1 where dbid=?2"_s, u"update dbinfo set dbrq=?1 where dbid=?2"_s};
    statements << u"update spzhd set kdrq=?1 where djh=?2"_s;
    for (const QString& sql : statements)
        db.exec(sql, {day, bill});
}

TEST_F(MutationTest, ComingBackBeforeItLeftIsNamed) {
    const QDate in(2019, 4, 3), out = in.addDays(1), back = in.addDays(2);
    for (const BackEarly& c : BackEarlyCases) {
        SCOPED_TRACE(c.name);
        db().exec(u"savepoint backearly"_s);
        const auto [kind, bill] = c.run(shop, in, out, back);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        redate(db(), kind, bill, in.toString(u"yyyy-MM-dd"_s));
        const QStringList found = CheckShopInvariants(db());
        for (const char* named : c.named)
            EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                    [&](const QString& f) { return f.contains(QString::fromUtf8(named)); }))
                << named << "\n" << found.join(u'\n').toStdString();
        db().exec(u"rollback to backearly"_s);
        db().exec(u"release backearly"_s);
    }
}

// A count whose book was read before a receipt of its holding was removed,
// or before the file was restored, and saved after that: the count's save
// refuses it. Planted on counts the program saved: the line's book moved
// back to the removed receipt's place, and another goods item's removal
// between the listing and the save turned into a restore.
TEST_F(MutationTest, CountReadBeforeARemovalOrARestoreItWasSavedAfterIsNamed) {
    const QDate day(2019, 4, 5);
    const auto book = [&] {
        return db()
            .scalar(u"select rksl from sprkinfo where spbh='G1' and ck=? and ghs='甲'"_s, {Store})
            .toLongLong();
    };
    {
        SCOPED_TRACE("removed receipt");
        db().exec(u"savepoint stale"_s);
        const QString receipt = shop.receive(u"甲"_s, {{u"G1"_s, "10", 5, {}, u"甲"_s}}, {}, day);
        RemoveReceipt(db(), receipt);
        shop.stocktake(u"G1"_s, u"甲"_s, book(), day);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        db().exec(u"update pddinfo set pdxh=(select min(djxh) from djsc where djh=?) where id=(select max(id) "
                  u"from pddinfo)"_s,
                  {receipt});
        const QString found = CheckShopInvariants(db()).join(u'\n');
        EXPECT_TRUE(found.contains(u"after rk %1 at"_s.arg(receipt))) << found.toStdString();
        db().exec(u"rollback to stale"_s);
        db().exec(u"release stale"_s);
    }
    {
        SCOPED_TRACE("restore");
        const qint64 line = shop.listCount(u"G1"_s, u"甲"_s, book(), day, Store, u"PC-L"_s);
        ASSERT_NE(line, 0);
        const QString receipt = shop.receive(u"甲"_s, {{u"G2"_s, "15", 1, {}, u"甲"_s}}, {}, day);
        RemoveReceipt(db(), receipt);
        shop.saveCount(line, day, Store, u"PC-L"_s);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        db().exec(u"update djsc set bj='hf', djh=null, spbh=null, ck=null, ghs=null, djxh=scxh where djh=?"_s,
                  {receipt});
        const QString found = CheckShopInvariants(db()).join(u'\n');
        EXPECT_TRUE(found.contains(u"after the file was restored at"_s)) << found.toStdString();
    }
}

// A price protection saved on the whole stock of an accessory at an
// unchanged price, one piece sold after it: sound. Planted: the line
// protecting one more than the stock of its place in the save order, which
// its amount of 0 does not show.
TEST_F(MutationTest, ProtectionAboveTheStockOfItsPlaceIsNamed) {
    const QDate day(2019, 4, 3);
    shop.receive(u"甲"_s, {{u"G1"_s, "10", 2, {}, u"甲"_s}}, {}, day);
    const qint64 stock = db().scalar(u"select kcsl from kcxx where spbh='G1'"_s).toLongLong();
    const QString bill = shop.supplierPp(true, u"甲"_s, {u"G1"_s, u"G1"_s, {}, {}, {}, {}}, Currency(10),
                                         Currency(), stock, {}, day);
    shop.sell({{u"G1"_s, "20", 1, {}, u"甲"_s}}, OnAccount(), day);
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    const qint64 line = db().scalar(u"select id from ghsjbinfo where djid=?"_s, {bill}).toLongLong();
    db().exec(u"update ghsjbinfo set sl=sl+1 where id=?"_s, {line});
    const QString found = CheckShopInvariants(db()).join(u'\n');
    EXPECT_EQ(found,
              u"ghsjbinfo %1 (%2): sl %3, its goods' stock then %4"_s.arg(line).arg(bill).arg(stock + 1).arg(
                  stock));
}

// A fault made of several changes that agree with each other, planted in a
// savepoint undone after: the reported lines, each statement's %1, %2, ...
// the texts given.
struct Planted {
    const char* name;
    QList<const char*> statements;
    const char* named; // a reported line contains it
};

void expectNamed(Db& db, std::span<const Planted> faults, const QStringList& args) {
    for (const Planted& f : faults) {
        SCOPED_TRACE(f.name);
        db.exec(u"savepoint planted"_s);
        int changed = 0;
        for (const char* sql : f.statements) {
            QString statement = QString::fromUtf8(sql);
            for (qsizetype i = 0; i < args.size(); ++i)
                statement.replace(u"%"_s + QString::number(i + 1), args[i]);
            changed += db.exec(statement);
        }
        EXPECT_GT(changed, 0);
        const QString found = CheckShopInvariants(db).join(u'\n');
        db.exec(u"rollback to planted"_s);
        db.exec(u"release planted"_s);
        EXPECT_TRUE(found.contains(QString::fromUtf8(f.named))) << found.toStdString();
    }
}

// A handset received, sold to 王五, bought in again from 乙 and sold to
// 赵六, who brings it back: its movements bring it in and take it out in
// turn, the part of its return names the sold row that went when it came
// back, and the return is 赵六's, who bought it. %1 the first sale, %2 the
// return.
const Planted BoughtBackFaults[] = {
    {"first sale's ledger row moved before every other ledger row",
     {"update spzhd set id=(select min(id) from spzhd)-1 where bj='xs' and djh='%1' and ch_id='SN-BOUGHT'"},
     "takes it out before anything brought it in"},
    {"return part moved onto the oldest sold row of other goods",
     {"update xsthjl set xsjlid=(select min(id) from xsjl where spbh<>'P1') where tsid='%2'"},
     "saved before it, its line takes back"},
    {"return moved to another customer with its money",
     {"update xsthd set khmc='孙七' where tsid='%2'", "update xsthinfo set khmc='孙七' where tsid='%2'",
      "update khyfk set khmc='孙七' where djid='%2'", "update khyfkinfo set khmc='孙七' where djid='%2'",
      "update spzhd set kh='孙七' where djh='%2'", "update ygz_tc_info set khmc='孙七' where dh='%2'",
      "update khysyf set yfje=yfje-(select yfje from khyfk where djid='%2'), yf=yf-(select yf from khyfk where "
      "djid='%2'), wfje=wfje-(select wfje from khyfk where djid='%2') where khmc='赵六'",
      "insert into khysyf (khmc, ysje, ys, wsje, yfje, yf, wfje) select '孙七', 0, 0, 0, 0, 0, 0 where not "
      "exists (select 1 from khysyf where khmc='孙七')",
      "update khysyf set yfje=yfje+(select yfje from khyfk where djid='%2'), yf=yf+(select yf from khyfk where "
      "djid='%2'), wfje=wfje+(select wfje from khyfk where djid='%2') where khmc='孙七'"},
     "returned by \u201c孙七\u201d, its sale"},
};

TEST_F(MutationTest, FaultsOfAHandsetBoughtBackAreNamed) {
    const QDate day(2019, 4, 3);
    shop.receive(u"甲"_s, {{u"P1"_s, "900", 1, u"SN-BOUGHT"_s, u"甲"_s}}, {}, day);
    const QString first = shop.sell({{u"P1"_s, "999", 1, u"SN-BOUGHT"_s, u"甲"_s}}, OnAccount(), day);
    shop.receive(u"乙"_s, {{u"P1"_s, "700", 1, u"SN-BOUGHT"_s, u"乙"_s}}, {}, day);
    const QString second =
        shop.sell({{u"P1"_s, "999", 1, u"SN-BOUGHT"_s, u"乙"_s}}, OnAccount(), day, u"赵六"_s);
    const QString back =
        shop.takeBack(second, {{u"P1"_s, "999", 1, u"SN-BOUGHT"_s}}, OnAccount(u"500"_s), day, u"赵六"_s);
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    expectNamed(db(), BoughtBackFaults, {first, back});
}

// Two returns of one piece each from a line of three, each taking back its
// share of the fixed commission of 1 when it was saved: the first a third
// (0.3333), the second two thirds less that (0.3334). Planted: the two
// swapped in the save order, which makes the second the first, whose third
// is 0.3333 (the other, two thirds less 0.3334, took its share).
TEST_F(MutationTest, ReturnsAreJudgedInTheirSaveOrder) {
    const QDate day(2019, 4, 3);
    const QString sale = sellG1OnAccount("gdtc=1, sjtc=0, lrtc=0", 3, "20", day);
    const QString first = shop.takeBack(sale, {{u"G1"_s, "20", 1}}, OnAccount(), day);
    const QString second = shop.takeBack(sale, {{u"G1"_s, "20", 1}}, OnAccount(), day);
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    EXPECT_EQ(
        db().exec(
            u"update djxh set djh=case djh when ?1 then ?2 else ?1 end where bj='ts' and djh in (?1,?2)"_s,
            {first, second}),
        2);
    const QString found = CheckShopInvariants(db()).join(u'\n');
    EXPECT_TRUE(found.contains(
        u"(%1): gdtcje/sjtcje/lrtcje/ztcje -0.3334/0/0/-0.3334, its sold lines' shares of what "
        u"they earned give -0.3333/0/0/-0.3333"_s.arg(second)))
        << found.toStdString();
}

// A figure wrong in one index alone, the table right: the account pages and
// rankings read it from the index, so they show a figure the rows do not
// hold. Planted through another connection that takes the index for one of
// no rows, so that a change of the row leaves its entry as it was.
struct IndexOnly {
    const char* name;
    const char* index;
    const char* table;
    const char* row; // the row changed, then changed back behind the index
    const char* column;
    const char* sum; // the figure read through the index and through the table
};

const IndexOnly IndexOnlyCases[] = {
    {"customer's sales amount", "idx_spzhd_kh_bj_zje", "spzhd",
     "(select max(id) from spzhd where bj='xs' and kh='王五')", "zje",
     "select total(zje) from spzhd indexed by %1 where kh='王五' and bj='xs'"},
    {"goods item's quantity sold", "idx_xsinfo_spbh_saved", "xsinfo",
     "(select max(id) from xsinfo where spbh='G2' and coalesce(xsrq,'')<>'')", "sl",
     "select total(sl) from xsinfo indexed by %1 where spbh='G2'"},
};

// Runs `sql` on a connection of its own, which reads the schema as it then is.
void onItsOwnConnection(const QString& path, const QString& sql) {
    Db(path, DatabasePassword()).exec(sql);
}

// The index's definition in the schema replaced by `definition`, on a
// connection of its own; the schema's version moved on, so that every
// connection reads it again.
void redefine(const QString& path, const QString& index, const QString& definition) {
    Db other(path, DatabasePassword());
    const qint64 version = other.scalar(u"pragma schema_version"_s).toLongLong();
    other.exec(u"pragma writable_schema=1"_s);
    other.exec(u"update sqlite_master set sql=? where type='index' and name=?"_s, {definition, index});
    other.exec(u"pragma schema_version=%1"_s.arg(version + 1));
    other.exec(u"pragma writable_schema=0"_s);
}

TEST_F(MutationTest, AFigureWrongInAnIndexAloneIsNamedFirst) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's own index pages";
    const QString path = db().path();
    for (const IndexOnly& c : IndexOnlyCases) {
        SCOPED_TRACE(c.name);
        const QString index = QString::fromLatin1(c.index);
        const QString sum = QString::fromUtf8(c.sum).arg(index);
        const QString notIndexed = QString(sum).replace(u"indexed by "_s + index, u"not indexed"_s);
        const QString definition =
            db().scalar(u"select sql from sqlite_master where type='index' and name=?"_s, {index}).toString();
        const QString row = u"update %1 set %2=%2%4 where id=%3"_s.arg(
            QString::fromLatin1(c.table), QString::fromLatin1(c.column), QString::fromUtf8(c.row));
        ASSERT_EQ(db().scalar(sum).toDouble(), db().scalar(notIndexed).toDouble());
        ASSERT_TRUE(invariants::indexesAgree(db()));
        // Raised in the row and its entry, then lowered in the row alone.
        db().exec(row.arg(u"+1"_s));
        redefine(path, index, definition + u" where 0"_s);
        onItsOwnConnection(path, row.arg(u"-1"_s));
        redefine(path, index, definition);
        ASSERT_EQ(db().scalar(sum).toDouble(), db().scalar(notIndexed).toDouble() + 1);
        EXPECT_FALSE(invariants::indexesAgree(db()));

        const QStringList found = CheckShopInvariants(db());
        ASSERT_FALSE(found.isEmpty());
        EXPECT_TRUE(found.front().startsWith(u"integrity_check: "_s) && found.front().contains(index))
            << found.join(u'\n').toStdString();
        // Made whole again: sound.
        db().exec(u"reindex %1"_s.arg(index));
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }
}

// An index made over the shop, its entries then made unlike its rows by a
// change on a connection that takes the index for another one.
struct PlantedBehind {
    const char* name;
    const char* index;
    const char* create;
    const char* behind; // the definition the change is made under
    const char* change;
    const char* named; // in the first finding
};

const PlantedBehind PlantedBehindCases[] = {
    {"a key of a unique index on two entries", "idx_kcxx_once",
     "CREATE UNIQUE INDEX idx_kcxx_once ON kcxx (spbh)", "CREATE INDEX idx_kcxx_once ON kcxx (spbh)",
     "insert into kcxx (spbh, spmc) select spbh, spmc from kcxx where spbh='G1'",
     "non-unique entry in index idx_kcxx_once"},
    // A partial index holds the rows of its condition, each as it is.
    {"a row's name changed behind a partial index", "idx_kcxx_some",
     "CREATE INDEX idx_kcxx_some ON kcxx (spmc) WHERE spbh='G1'",
     "CREATE INDEX idx_kcxx_some ON kcxx (spmc) WHERE 0", "update kcxx set spmc=spmc||'改' where spbh='G1'",
     "idx_kcxx_some"},
};

TEST(FileIntegrityTest, AnIndexUnlikeItsRowsIsNamedFirst) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's own index pages";
    for (const PlantedBehind& c : PlantedBehindCases) {
        SCOPED_TRACE(c.name);
        TempProgram program;
        Db& db = program.db();
        ShopDriver(db).seedShop();
        const QString index = QString::fromLatin1(c.index), create = QString::fromUtf8(c.create);
        db.exec(create);
        ASSERT_TRUE(invariants::indexesAgree(db));
        redefine(db.path(), index, QString::fromUtf8(c.behind));
        onItsOwnConnection(db.path(), QString::fromUtf8(c.change));
        redefine(db.path(), index, create);
        EXPECT_FALSE(invariants::indexesAgree(db));
        const QStringList found = CheckShopInvariants(db);
        ASSERT_FALSE(found.isEmpty());
        EXPECT_TRUE(found.front().startsWith(u"integrity_check: "_s) &&
                    found.front().contains(QString::fromUtf8(c.named)))
            << found.join(u'\n').toStdString();
    }
}

// A receipt of two goods items and a transfer of both, removed in turn,
// before an upgrade in place and again after it and a restore. A removal
// notes one row of its own and the holdings it changed once each: a
// receipt's in one warehouse from one supplier, a transfer's in both its
// warehouses. A mark is one row of its own at a place no bill had. Each
// fault of a removal planted on the removals after the marks and on those
// below the upgrade, which an earlier version may have written. %1 the
// place of the receipt's removal, %2 the transfer's.
const Planted RemovalFaults[] = {
    {"removal's own row deleted", {"delete from djsc where scxh=%1 and spbh is null"}, "no row of its own"},
    {"removal's own row doubled",
     {"insert into djsc (scxh, djxh, bj, djh) select scxh, djxh, bj, djh from djsc where scxh=%1 and spbh is "
      "null"},
     "2 rows without a holding"},
    {"removal's holding row doubled",
     {"insert into djsc (scxh, djxh, bj, djh, spbh, ck, ghs) select scxh, djxh, bj, djh, spbh, ck, ghs from "
      "djsc where id=(select max(id) from djsc where scxh=%1)"},
     "2 times"},
    {"transfer removal's holding row of other goods",
     {"update djsc set spbh='G3' where id=(select max(id) from djsc where scxh=%2)"}, "a transfer moves it"},
    {"transfer removal's holding row from another supplier",
     {"update djsc set ghs='乙' where id=(select max(id) from djsc where scxh=%2)"}, "a transfer moves it"},
    {"receipt removal's holding row from another supplier",
     {"update djsc set ghs='乙' where id=(select max(id) from djsc where scxh=%1)"}, "from one supplier"},
    {"receipt removal's holding row in another warehouse",
     {"update djsc set ck='分店' where id=(select max(id) from djsc where scxh=%1)"}, "in one warehouse"},
    {"removal's own row given a holding",
     {"update djsc set spbh='G3', ck='总仓', ghs='甲' where scxh=%1 and spbh is null"}, "no row of its own"},
};

// What the rows of removals say against each other, as the catalogue plants
// it above the marks.
const Planted ContradictionFaults[] = {
    {"removal's number changed on one of its rows",
     {"update djsc set djh=djh||'X' where id=(select max(id) from djsc where scxh=%1)"},
     "the place of the removal of rk"},
    {"removed bill's place set to a bill that stands",
     {"update djsc set djxh=(select max(id) from djxh where bj='rk') where scxh=%1"}, "that stands"},
};

const Planted MarkFaults[] = {
    {"upgrade mark given a holding", {"update djsc set spbh='G1', ck='总仓', ghs='甲' where bj='sj'"},
     "a mark, with the holding"},
    {"upgrade mark's place set to a removed receipt's",
     {"update djsc set scxh=(select djxh from djsc where scxh=%1 limit 1), djxh=(select djxh from djsc where "
      "scxh=%1 limit 1) where bj='sj'"},
     "the place of removed rk"},
    {"upgrade mark naming a receipt that stands as its place",
     {"update djsc set djxh=(select max(id) from djxh where bj='rk') where bj='sj'"}, "a mark's place is its own"},
    {"restore mark written twice",
     {"insert into djsc (scxh, djxh, bj) select scxh, djxh, bj from djsc where bj='hf'"}, "2 rows of one mark"},
};

TEST_F(MutationTest, RemovalRecordsAndMarksOfAnotherShapeAreNamed) {
    const QDate day(2019, 4, 3);
    const auto receiveMoveAndRemove = [&] {
        const QString receipt = shop.receive(
            u"甲"_s, {{u"G1"_s, "10", 2, {}, u"甲"_s}, {u"G2"_s, "15", 3, {}, u"甲"_s}}, {}, day);
        const QString transfer = shop.transfer({{u"G1"_s, "0", 1, {}, u"甲"_s}, {u"G2"_s, "0", 1, {}, u"甲"_s}}, day);
        removeTransfer(db(), transfer);
        RemoveReceipt(db(), receipt);
        QStringList places;
        for (const QString& no : {receipt, transfer})
            places << db().scalar(u"select max(scxh) from djsc where djh=?"_s, {no}).toString();
        return places;
    };
    const QStringList belowTheUpgrade = receiveMoveAndRemove();
    db().exec(u"drop index idx_djsc_bj"_s);
    ASSERT_TRUE(UpgradeDatabase(db()));
    NoteFileMark(db(), RestoreMark);
    const QStringList afterTheMarks = receiveMoveAndRemove();
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    for (const QStringList& places : {afterTheMarks, belowTheUpgrade}) {
        SCOPED_TRACE(places == afterTheMarks ? "after the marks" : "below the upgrade");
        expectNamed(db(), RemovalFaults, places);
    }
    expectNamed(db(), ContradictionFaults, belowTheUpgrade);
    expectNamed(db(), MarkFaults, afterTheMarks);
}

// The version before a removal noted a row of its own noted only the
// holdings: its removals stand below those of this version, in a file it
// upgraded in place or one it opened as it was.
TEST(RemovalRecordsTest, RemovalsOfAnEarlierVersionPass) {
    for (const bool upgraded : {true, false}) {
        SCOPED_TRACE(upgraded ? "upgraded in place" : "opened as it was");
        TempProgram program;
        Db& db = program.db();
        ShopDriver shop{db};
        shop.seedShop();
        const QDate day(2019, 4, 3);
        const auto receiveMoveAndRemove = [&] {
            const QString receipt = shop.receive(
                u"甲"_s, {{u"G1"_s, "10", 2, {}, u"甲"_s}, {u"G2"_s, "15", 3, {}, u"甲"_s}}, {}, day);
            const QString transfer =
                shop.transfer({{u"G1"_s, "0", 1, {}, u"甲"_s}, {u"G2"_s, "0", 1, {}, u"甲"_s}}, day);
            removeTransfer(db, transfer);
            RemoveReceipt(db, receipt);
        };
        receiveMoveAndRemove();
        db.exec(u"delete from djsc where spbh is null"_s);
        if (upgraded) {
            db.exec(u"drop index idx_djsc_bj"_s);
            ASSERT_TRUE(UpgradeDatabase(db));
        }
        EXPECT_EQ(CheckShopInvariants(db), QStringList());
        receiveMoveAndRemove();
        EXPECT_EQ(CheckShopInvariants(db), QStringList());
    }
}

// A checkout's identity is given once and nothing gives it again: the
// till's are 128 random bits. A file of an older version keeps numbers its
// sequence handed out, taken in one order and saved in the other, with the
// sequence behind them.
TEST_F(MutationTest, CheckoutIdentitiesThatCouldBeGivenAgainAreNamed) {
#define NEWEST_TILL "(select max(id) from xsd where jzid is not null)"
    const Fault random[] = {
        {"checkout id 0", "update xsd set jzid='0' where id=" NEWEST_TILL, "is no checkout identity"},
        {"checkout id 04", "update xsd set jzid='04' where id=" NEWEST_TILL, "is no checkout identity"},
        {"checkout id in capitals", "update xsd set jzid=upper(jzid) where id=" NEWEST_TILL,
         "is no checkout identity"},
        {"checkout numbered in a file that keeps no sequence",
         "update xsd set jzid='7' where id=" NEWEST_TILL, "keeps no sequence"},
    };
#undef NEWEST_TILL
    EXPECT_EQ(missedFaults(db(), random, "checkout identities"), QStringList());

    const Result tills = db().query(u"select id from xsd where jzid is not null order by id desc limit 2"_s);
    ASSERT_EQ(tills.size(), 2);
    db().exec(u"create table jzxh (id integer primary key autoincrement, computer text)"_s);
    db().exec(u"insert into sqlite_sequence (name, seq) values ('jzxh', 5)"_s);
    db().exec(u"update xsd set jzid='4' where id=?"_s, {tills.rows[0].value(u"id")});
    db().exec(u"update xsd set jzid='5' where id=?"_s, {tills.rows[1].value(u"id")});
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    const Fault numbered[] = {
        {"checkout number past the sequence", "update xsd set jzid='6' where jzid='5'",
         "past the numbers handed out"},
        {"sequence set back by 2", "update sqlite_sequence set seq=seq-2 where name='jzxh'",
         "past the numbers handed out"},
        {"sequence row deleted", "delete from sqlite_sequence where name='jzxh'", "keeps no sequence"},
        {"checkout number 0", "update xsd set jzid='0' where jzid='4'", "is no checkout identity"},
        {"checkout number 04", "update xsd set jzid='04' where jzid='4'", "is no checkout identity"},
    };
    EXPECT_EQ(missedFaults(db(), numbered, "numbered checkouts"), QStringList());
}

// Sales-out bills retail, in cash, with nothing open, as the till's sales
// are: a counter's sale entered on another computer while the till checks a
// sale out, and saved after it (its lines were written before the till's),
// and one saved alone (its lines drafted, as the till's never are, with an
// empty serial). Planted on each: a checkout identity, random or an older
// number (in a file that keeps the older version's sequence). %1 the
// sales-out bill, %2 a fresh identity.
const Planted CheckoutsOnASalesOutBill[] = {
    {"fresh checkout", {"update xsd set jzid='%2' where xsid='%1'"}, "not the till's"},
    {"older number never used",
     {"create table jzxh (id integer primary key autoincrement, computer text)",
      "insert into sqlite_sequence (name, seq) values ('jzxh', 5)",
      "update xsd set jzid='3' where xsid='%1'"},
     "not the till's"},
};

TEST_F(MutationTest, CheckoutsOnASalesOutBillAreNamed) {
    const QDate day(2019, 4, 3);
    shop.receive(u"甲"_s, {{u"G1"_s, "10", 4, {}, u"甲"_s}}, {}, day);
    ShopDriver counterB(db(), u"PC-B"_s);
    const SalesHeader h = counterB.salesHeader({}, day);
    const QList<qint64> lines = InsertDrafts(db(), h.computerName, u"xsinfo", u"dj", h.billNo,
                                             {{u"G1"_s, "20", 1, {}, u"甲"_s}}, u", ghs"_s, {u"甲"_s});
    const QString till = NextPosSaleNo(db(), day, u"PC-A"_s);
    ASSERT_EQ(shop.enter(till, u"G1"_s), QString());
    shop.checkout(till, day);
    const QString counter = saveSalesOut(db(), h, lines).billNo;
    const QString alone = shop.sell({{u"G1"_s, "20", 1, {}, u"甲"_s}}, {}, day);
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    for (const QString& sale : {counter, alone}) {
        SCOPED_TRACE(sale == counter ? "saved after the till's" : "saved alone");
        expectNamed(db(), CheckoutsOnASalesOutBill, {sale, NewCheckoutId()});
    }
}

// Each computer's ticket book notes checkouts of that computer: the sale a
// note's checkout saved, when it is in the books, is that computer's. A
// ticket whose release went unanswered, the cashier told of it, and one of
// a checkout that never reached the books (killed, or taken out by a
// restore) are sound.
TEST_F(MutationTest, TicketBookNotesOfAnotherComputerAreNamed) {
    if (OnTestServer())
        GTEST_SKIP() << "the books beside a shared file; a till's book of a server's shop is its own";
    const auto till = db().first(u"select d.xsid, d.jzid from xsd d where d.jzid is not null and exists "
                                 u"(select 1 from xsinfo i where i.xsid=d.xsid and i.xsid_bak=d.xsid || 'PC-A') "
                                 u"order by d.id desc limit 1"_s);
    ASSERT_TRUE(till);
    const QString sale = till->text(u"xsid"), checkout = till->text(u"jzid");
    TicketBook book(db().path(), u"PC-A"_s);
    book.note({u"小票机-5"_s, sale, sale + u"PC-A"_s, checkout, u"小票机"_s});
    book.note({{}, u"XS201904029999"_s, u"XS201904029999PC-A"_s, NewCheckoutId(), {}});
    book.markTold({u"小票机-5"_s, sale, sale + u"PC-A"_s, checkout, u"小票机"_s});
    ASSERT_EQ(CheckShopInvariants(db()), QStringList());

    const struct {
        const char* name;
        QString computer;
        QStringList note;
        const char* named;
    } faults[] = {
        {"another computer's note of this till's checkout", u"PC-B"_s,
         {u"小票机-6"_s, sale, sale + u"PC-B"_s, checkout, {}}, "a sale of another computer"},
        {"note keyed on another computer", u"PC-A"_s,
         {u"小票机-7"_s, sale, sale + u"PC-B"_s, NewCheckoutId(), {}}, "not on PC-A"},
        {"note's checkout 04", u"PC-A"_s, {u"小票机-8"_s, sale, sale + u"PC-A"_s, u"04"_s, {}},
         "is no checkout identity"},
        {"note cut short", u"PC-A"_s, {u"小票机-9"_s, sale}, "unreadable"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        QFile file(TicketBook(db().path(), f.computer).path());
        QByteArray kept;
        if (file.open(QIODevice::ReadOnly))
            kept = file.readAll();
        file.close();
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(f.note.join(u'\t').toUtf8() + '\n');
        file.close();
        const QString found = CheckShopInvariants(db()).join(u'\n');
        if (kept.isEmpty()) {
            file.remove();
        } else {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(kept);
            file.close();
        }
        EXPECT_TRUE(found.contains(QString::fromUtf8(f.named))) << found.toStdString();
    }
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A fraction in a kept quantity or row count, or in the quantity of a
// commission row the kept totals add up: the triggers carry it into every
// total after, and the rankings show it.
TEST_F(MutationTest, FractionsInKeptQuantitiesAreNamed) {
    if (OnTestServer())
        GTEST_SKIP()
            << "a server's column of whole numbers keeps no fraction; only the file's loose types can";
    const Fault faults[] = {
        {"customer's kept quantity + 0.3",
         "update ygz_tc_kh set sl=sl+0.3 where khmc=(select min(khmc) from ygz_tc_kh)", "ygz_tc_kh "},
        {"salesman's kept quantity - 0.5",
         "update ygz_tc_jsr set sl=sl-0.5 where jsr=(select max(jsr) from ygz_tc_jsr)", "ygz_tc_jsr "},
        {"goods item's kept quantity + 0.25",
         "update ygz_tc_sp set sl=sl+0.25 where spbh=(select max(spbh) from ygz_tc_sp)", "ygz_tc_sp "},
        {"goods item's kept row count + 0.3",
         "update ygz_tc_sp set n=n+0.3 where spbh=(select min(spbh) from ygz_tc_sp)", "ygz_tc_sp "},
        {"commission row's quantity + 0.5, its kept totals with it",
         "update ygz_tc_info set sl=sl+0.5 where id=(select max(id) from ygz_tc_info)", "no whole number"},
    };
    EXPECT_EQ(missedFaults(db(), faults, "fractions"), QStringList());
}

// The quarter as a version that kept no save order left it, upgraded in
// place, with a goods item whose one receipt the upgrade cannot order
// against its price protection: two found over by a count after the
// receipt are stock enough for the protection, at an unchanged price,
// before it too. And one sold out after its first receipt and counted
// five times, gains on the empty holding among them: their spans open
// before that receipt, where the holding was empty too.
class UpgradedMutationTest : public MutationTest {
protected:
    void SetUp() override {
        if (OnTestServer())
            GTEST_SKIP() << "an older file is upgraded as a file; a shop on a server is made by this version";
        MutationTest::SetUp();
        const QDate day(2019, 4, 3);
        db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, sj) values ('G9', '配件庚', '个', 0, 12)"_s);
        shop.receive(u"甲"_s, {{u"G9"_s, "5", 4, {}, u"甲"_s}}, {}, day);
        shop.stocktake(u"G9"_s, u"甲"_s, 6, day);
        shop.supplierPp(true, u"甲"_s, {u"G9"_s, u"G9"_s, {}, {}, {}, {}}, Currency(5), Currency(), 2, {},
                        day);
        db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, sj) values ('G8', '配件辛', '个', 0, 9)"_s);
        shop.receive(u"甲"_s, {{u"G8"_s, "3", 2, {}, u"甲"_s}}, {}, day);
        shop.sell({{u"G8"_s, "9", 2, {}, u"甲"_s}}, {}, day);
        for (const int counted : {1, 0, 1, 0, 2})
            shop.stocktake(u"G8"_s, u"甲"_s, counted, day);
        MakeSavedBeforeTheOrder(db(), OlderFile::Unordered);
        ASSERT_TRUE(UpgradeDatabase(db()));
        // The shop goes on under this version.
        shop.receive(u"甲"_s, {{u"G1"_s, "10", 2, {}, u"甲"_s}}, {}, day.addDays(1));
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
    }
};

// What the upgrade keeps: the span of places a transfer, count or price
// protection may have had, each end at a bill of the ledger that its rows
// keep it from passing, and the figures of a sale and a receipt only where
// the rows tell them.
#define FIRST_SPANNED(kind) "(select min(id) from djxh where bj='" kind "' and zh is not null)"
#define LEDGER_PLACES "(select l.id from djxh l where l.bj in ('rk','tk','xs','ts'))"
const Fault UpgradedCatalogue[] = {
    {"span of places given to a sale",
     "update djxh set zq=id-2, zh=id+2 where id=(select max(id) from djxh where bj='xs')",
     "whose place is always known"},
    {"count's span inverted", "update djxh set zq=zh, zh=zq where id=" FIRST_SPANNED("pd"), "inverted"},
    {"count's span opening at the count", "update djxh set zq=id where id=" FIRST_SPANNED("pd"),
     "not around its own place"},
    {"count's span closing at the count", "update djxh set zh=id where id=" FIRST_SPANNED("pd"),
     "not around its own place"},
    {"count's span narrowed to its own place",
     "update djxh set zq=id-1, zh=id+1 where id=" FIRST_SPANNED("pd"), "leaves it no other place"},
    {"count's span moved past the count", "update djxh set zq=id+1, zh=id+4 where id=" FIRST_SPANNED("pd"),
     "not around its own place"},
    {"transfer's span inverted", "update djxh set zq=zh, zh=zq where id=" FIRST_SPANNED("db"), "inverted"},
    {"span opening past every place",
     "update djxh set zq=(select max(seq) from sqlite_sequence where name='djxh')+1 "
     "where id=" FIRST_SPANNED("jb"),
     "past every place handed out"},
    {"span closing past the upgrade that gave it",
     "update djxh set zh=(select max(scxh) from djsc where bj='sj')+1 where id=" FIRST_SPANNED("jb"),
     "past the upgrade"},
    // Narrowed by a bill of the ledger that moves nothing of theirs.
    {"count's span closing a bill earlier",
     "update djxh set zh=(select max(l.id) from djxh l where l.id in " LEDGER_PLACES
     " and l.id<djxh.zh and l.id>djxh.id) where id=" FIRST_SPANNED("pd"),
     "it may have been saved after"},
    {"price protection's span closing a bill earlier",
     "update djxh set zh=(select max(l.id) from djxh l where l.id in " LEDGER_PLACES
     " and l.id<djxh.zh and l.id>djxh.id) where id=" FIRST_SPANNED("jb"),
     "it may have been saved after"},
    {"transfer's span opening a bill later",
     "update djxh set zq=(select min(l.id) from djxh l where l.id in " LEDGER_PLACES
     " and l.id>djxh.zq and l.id<djxh.id) where id=" FIRST_SPANNED("db"),
     "it may have been saved before"},
    {"count's span opening at a transfer",
     "update djxh set zq=(select max(t.id) from djxh t where t.bj='db' and t.id>djxh.zq and t.id<djxh.id) "
     "where id=(select min(p.id) from djxh p where p.bj='pd' and p.zh is not null and exists (select 1 from "
     "djxh t where t.bj='db' and t.id>p.zq and t.id<p.id))",
     "opens at db"},
    {"handset sale keeping the day before its receipt's, below the upgrade",
     "update spzhd set qrq=date((select r.kdrq from spzhd r where r.bj='rk' and r.ch_id='SN-MOVED'), "
     "'-1 day') where bj='xs' and ch_id='SN-MOVED'",
     "came into stock on"},
    // Before its first receipt a goods item has no cost: a count listed
    // there kept 0, one listed after it the receipt's.
    {"cost of a count of an empty holding whose span opens before its goods' first receipt, + 0.01",
     "update pddinfo set cbj=cbj+0.01, ykje=ykje+yksl*0.01 where id=(select min(id) from pddinfo where "
     "spbh='G8' and kcsl=0)",
     "(PD201904030002): cbj 3.01"},
    {"receipt the upgrade left empty, given no cost and the stock before it",
     "update spzhd set qkcsl=0 where bj='rk' and spbh='G9'", "could not work them out"},
    {"receipt the upgrade left empty, given a cost before it alone",
     "update spzhd set qcbj=dj where bj='rk' and spbh='G9'", "without its qkcsl"},
    {"receipt the upgrade left empty, given a stock before it it never had",
     "update spzhd set qkcsl=2 where bj='rk' and spbh='G9'", "qkcsl 2, stock before it 0"},
    {"receipt the upgrade left empty, given a cost before its goods' first receipt",
     "update spzhd set qcbj=dj, qkcsl=0 where bj='rk' and spbh='G9'", "its goods' cost before it none"},
    {"cost of the count after the receipt the upgrade left empty, + 0.01",
     "update pddinfo set cbj=cbj+0.01, ykje=ykje+yksl*0.01 where spbh='G9'", "(PD201904030001): cbj 5.01"},
    // A cost the rows could have given had the count found its two before
    // the receipt, held at the price of the receipt saved before it.
    {"cost of the goods item whose one receipt the upgrade left empty",
     "update kcxx set cbj=(select round((r.zje+p.dj*2)/(r.sl+2),4) from spzhd r join spzhd p on p.id=(select "
     "max(id) from spzhd where bj='rk' and id<r.id) where r.bj='rk' and r.spbh='G9') where spbh='G9'",
     "kcxx G9: cbj"},
};
#undef FIRST_SPANNED
#undef LEDGER_PLACES

TEST_F(UpgradedMutationTest, EveryFaultOfTheUpgradedCatalogueIsNamed) {
    ASSERT_EQ(db().count(u"select count(*) from spzhd where bj='rk' and spbh='G9' and qkcsl is null"_s), 1);
    EXPECT_EQ(missedFaults(db(), UpgradedCatalogue, "upgraded catalogue").join(u'\n').toStdString(), "");
    // What the rows tell below the upgrade is sound kept: the day the
    // handset came in.
    db().exec(
        u"update spzhd set qrq=(select r.kdrq from spzhd r where r.bj='rk' and r.ch_id='SN-MOVED') where "
        u"bj='xs' and ch_id='SN-MOVED'"_s);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A sale of the quarter whose removal the upgraded file refuses in words:
// transfers of its goods that the upgrade could not place may have been
// saved after it. Their spans closed at the sale, the removal goes through,
// and the checker names the span the rows show wider.
TEST_F(UpgradedMutationTest, SpansNarrowedSoThatARemovalGoesThroughAreNamed) {
    const Result sales = db().query(
        u"select x.id, x.djh, group_concat(distinct t.id) as held from djxh x join djxh t on t.bj='db' and "
        u"t.zq<x.id and t.zh>x.id join xsinfo i on i.xsid=x.djh join dbinfo d on d.dbid=t.djh and "
        u"d.spbh=i.spbh where x.bj='xs' and trim(coalesce(i.ch_id,''))='' group by x.id, x.djh order by x.id"_s);
    bool tried = false;
    for (const Row& sale : sales.rows) {
        db().exec(u"savepoint held"_s);
        std::optional<QString> refused;
        try {
            RemoveSalesOut(db(), sale.text(u"djh"));
        } catch (const SaveRefused& e) {
            refused = e.text();
        }
        db().exec(u"rollback to held"_s);
        if (!refused || !refused->contains(u"旧版本"_s)) {
            db().exec(u"release held"_s);
            continue;
        }
        SCOPED_TRACE(sale.text(u"djh").toStdString());
        tried = true;
        const auto narrow = [&] {
            for (const QString& held : sale.text(u"held").split(u','))
                db().exec(u"update djxh set zh=? where id=?"_s, {sale.value(u"id"), held.toLongLong()});
        };
        narrow();
        EXPECT_NO_THROW(RemoveSalesOut(db(), sale.text(u"djh")));
        db().exec(u"rollback to held"_s);
        narrow();
        const QString found = CheckShopInvariants(db()).join(u'\n');
        db().exec(u"rollback to held"_s);
        db().exec(u"release held"_s);
        EXPECT_TRUE(found.contains(u"it may have been saved after xs at %1"_s.arg(sale.text(u"id"))))
            << found.toStdString();
        break;
    }
    EXPECT_TRUE(tried);
}

// What the shop may hold at the edges of the rules: bills of large figures
// and a figure at the top of what the file keeps exactly, the settings at
// their limits, and a rebate left on account settled in full on its own day
// (its one record is then as a cash bill's would be).
TEST_F(MutationTest, ShopAtTheEdgesPasses) {
    const QDate day(2019, 4, 3);
    shop.receive(u"甲"_s, {{u"G3"_s, "450000000000", 1, {}, u"甲"_s}}, {}, day);
    shop.sell({{u"G3"_s, "450000000000", 1, {}, u"甲"_s}}, OnAccount(), day);
    db().exec(u"update kcxx set sj=549755813887.9999, pfj=-549755813887.9999 where spbh='G3'"_s);
    db().exec(u"update baseset set spbh_len=10, yggh_len=null, spbh_first='SP34567890', yggh_first='', "
              u"LastBackDate='2019-04-03 23:59:59'"_s);
    const QString rebate = shop.supplierPp(false, u"甲"_s, {u"G2"_s, u"G2"_s, {}, {}, {}, {}}, Currency(),
                                           Currency(4), 1, OnAccount(), day);
    shop.settle(SettleKind::SupplierRefund, rebate, Currency(4), day);
    EXPECT_EQ(CheckShopInvariants(db()).join(u'\n').toStdString(), "");
}

} // namespace
