#pragma once
// A shop to count: warehouses 主仓 and 分仓 (and 空仓, without holdings),
// stocktaker 张三. Phone P1 (cost 12.3456) 5 in 主仓 and 3 in 分仓 from
// supplier S1, serial X1 among those in 主仓; earphones G1 (cost 6) 3 in
// 主仓 and an empty holding of G1 from S2 there.
#include "support/support.h"

#include <QString>

inline void StockShopForCounting(Db& db) {
    db.execScript(QStringLiteral(R"(
        insert into ckxx (ckmc, pyjm) values ('主仓', 'ZC'), ('分仓', 'FC'), ('空仓', 'KC');
        insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
        insert into kcxx (spbh, spmc, pyjm, dw, kcsl, cbj) values ('P1', '手机甲', 'SJJ', '台', 8, 12.3456),
            ('G1', '耳机', 'EJ', '个', 3, 6);
        insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) values
            ('P1', '手机甲', '充电器', '黑', '深圳', '台', 5, '主仓', 'S1'),
            ('P1', '手机甲', '充电器', '黑', '深圳', '台', 3, '分仓', 'S1'),
            ('G1', '耳机', '', '白', '东莞', '个', 3, '主仓', 'S1'),
            ('G1', '耳机', '', '白', '东莞', '个', 0, '主仓', 'S2');
        insert into spch (spbh, spmc, ch_id, rq, ck, ghs) values ('P1', '手机甲', 'X1', '2018-10-01', '主仓', 'S1');
    )"));
}
