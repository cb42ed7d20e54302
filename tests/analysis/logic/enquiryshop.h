/*
 * Fills a database with one small, connected set of goods, parties, bills, stock movements,
 * commission rows and running accounts for enquiry tests to query. The rows go in as a single
 * script, and the bill lines are then filed as saved. Expected results in the tests rest on these
 * figures, so changing a row here can shift several of them.
 */
#pragma once
// A small shop for the enquiries: a receipt of 10 P1 from S1 with 3 returned,
// a sale of 2 P1 to 甲 (salesman 张三) with one returned, a point-of-sale sale
// of 3 P2 to 乙 (李四), and a receipt (RK9) and a sale (XS9) still being entered,
// besides another computer's drafts left under the numbers RK1, TH1 and XS1 saved.
#include "kit/db/db.h"
#include "support/logic/savedlines_fixture.h"

// The tables must already exist. Nothing is cleared first, so call it once on a fresh database.
inline void SeedEnquiryShop(Db& db) {
    using namespace Qt::StringLiterals;
    // A filled _bak column marks a line as a draft. RK1 has 10 pieces saved and 7 in a draft under
    // the same number, so adding up by number alone gives 17. Returns are positive on their own
    // bills but negative in spzhd and ygz_tc_info. Profit in lr is price less cost: XS1 earns
    // (1000 - 800) × 2 = 400, and the piece returned takes back 200.
    db.execScript(
        u"insert into kcxx (spbh, spmc, peijian, kcsl, cbj) values ('P1','手机甲','充电器',7,800),"
        u"('P2','配件乙','',0,50),('P3','手机丙','',0,900);"
        u"insert into khxx (khmc, pyjm) values ('甲','J'),('乙','Y'),('丙','B');"
        u"insert into ghsxx (ghsmc, pyjm) values ('S1','S'),('S2','S');"
        u"insert into ygxx (gh, xm, pyjm) values ('001','张三','ZS'),('002','李四','LS');"
        u"insert into sprkinfo (spbh, spmc, peijian, ys, rksl, ck, ghs) values "
        u"('P1','手机甲','充电器','黑',4,'主仓','S1'),('P1','手机甲','充电器','白',3,'分仓','S2'),"
        u"('P2','配件乙','','',0,'主仓','S1');"
        u"insert into rkd (rkid, rkrq, ghs, shck, fkfs, rkjsr, czy, yfje, yf, wfje) values "
        u"('RK1','2024-01-02','S1','主仓','挂帐','张三','管理员',8000,3000,5000);"
        u"insert into rkinfo (rkid, rkid_bak, spbh, jhj, sl, zje) values ('RK1',null,'P1',800,10,8000),"
        u"('RK9','RK9PC-B','P1',800,5,4000),('RK1','RK1PC-B','P1',800,7,5600);"
        u"insert into thd (thid, thrq, ghs, thck, tkfs, thjsr, czy, ytje, yt, wtje) values "
        u"('TH1','2024-01-03','S1','主仓','现付','张三','管理员',2400,2400,0);"
        u"insert into thinfo (thid, thid_bak, spbh, dj, sl, zje) values ('TH1',null,'P1',800,3,2400),"
        u"('TH1','TH1PC-B','P1',800,1,800);"
        u"insert into xsd (xsid, xsrq, khmc, chck, fkfs, xsjsr, czy, ysje, ys, wsje) values "
        u"('XS1','2024-01-05','甲','主仓','现付','张三','管理员',2000,2000,0),"
        u"('XS2','2024-01-06','乙','主仓','挂帐','李四','管理员',300,0,300);"
        u"insert into xsinfo (xsid, xsid_bak, spbh, dj, sl, zje) values ('XS1',null,'P1',1000,2,2000),"
        u"('XS2',null,'P2',100,3,300),('XS9','XS9PC-B','P1',1000,1,1000),('XS1','XS1PC-B','P2',100,4,400);"
        u"insert into xsthd (tsid, tsrq, khmc, shck, fkfs, tsjsr, czy, yfje, yf, wfje) values "
        u"('TS1','2024-01-07','甲','主仓','现付','张三','管理员',1000,1000,0);"
        u"insert into xsthinfo (tsid, spbh, dj, sl, zje) values ('TS1','P1',1000,1,1000);"
        u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, lr, ck, ghs, kh) values "
        u"('rk','采购入库','RK1','2024-01-02','P1','手机甲',800,10,8000,0,'主仓','S1',''),"
        u"('tk','采购退货','TH1','2024-01-03','P1','手机甲',800,-3,-2400,0,'主仓','S1',''),"
        u"('xs','销售出库','XS1','2024-01-05','P1','手机甲',1000,2,2000,400,'主仓','S1','甲'),"
        u"('xs','销售出库','XS2','2024-01-06','P2','配件乙',100,3,300,150,'主仓','S1','乙'),"
        u"('ts','销售退货','TS1','2024-01-07','P1','手机甲',1000,-1,-1000,-200,'主仓','S1','甲');"
        u"insert into ygz_tc_info (rq, chck, jsr, khmc, spbh, sl, zje, lr, gdtcje, ztcje) values "
        u"('2024-01-05','主仓','张三','甲','P1',2,2000,400,10,10),"
        u"('2024-01-06','分仓','李四','乙','P2',3,300,150,5,5),"
        u"('2024-01-07','主仓','张三','甲','P1',-1,-1000,-200,-5,-5);"
        u"insert into khysyf (khmc, ysje, ys, wsje, yfje, yf, wfje) values "
        u"('甲',2000,2000,0,1000,1000,0);"
        u"insert into ghsyfyt (ghs, yfje, yf, wfje, ytje, yt, wtje) values ('S1',8000,3000,5000,2400,2400,0);"_s);
    // Runs after the script, since it works on the lines inserted there; the date passed is that
    // of receipt RK1.
    FileFixtureLinesAsSaved(db, u"2024-01-02"_s);
}
