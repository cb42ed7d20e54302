#pragma once
// Goods items (`kcxx`): the add and edit of one item through the catalogue's
// grid dataset, and the rename cascade that carries an item's code and
// texts into every table that keeps a copy of them.
#include "kit/db/dataset.h"
#include "kit/db/db.h"

#include <QString>

#include <span>

// What the goods dialog writes; `kcsl` and the purchase columns are not
// among them.
struct GoodsItem {
    QString spbh, spmc, pyjm, peijian, dw, cd, lbmc, bz;
    qint64 bxsj = 12, kcsx = 0, kcxx = 0;
    Currency jj, sj, pfj, gdtc, sjtc, lrtc;
};

// One table that copies a goods item's code and texts, with the columns it
// copies (always beginning with `spbh`).
struct GoodsCascadeStep {
    const char16_t* table;
    std::span<const char16_t* const> columns;
};

inline constexpr const char16_t* GoodsCodeAndTexts[] = {u"spbh", u"spmc", u"peijian", u"dw", u"cd"};
inline constexpr const char16_t* GoodsCodeNameAccessories[] = {u"spbh", u"spmc", u"peijian"};
inline constexpr const char16_t* GoodsCodeOnly[] = {u"spbh"};

// In the order they are rewritten. Repair orders and commission rows keep no
// unit or origin; the removals' marks keep the code alone. The pick staging,
// the point-of-sale working lines and the print copy are left alone.
// clang-format off
inline constexpr GoodsCascadeStep GoodsRenameCascade[] = {
    {u"dbinfo", GoodsCodeAndTexts},
    {u"djsc", GoodsCodeOnly},
    {u"ghsflinfo", GoodsCodeAndTexts},
    {u"ghsjbinfo", GoodsCodeAndTexts},
    {u"hgjl", GoodsCodeAndTexts},
    {u"khflinfo", GoodsCodeAndTexts},
    {u"khjbinfo", GoodsCodeAndTexts},
    {u"pddinfo", GoodsCodeAndTexts},
    {u"rkinfo", GoodsCodeAndTexts},
    {u"spch", GoodsCodeAndTexts},
    {u"sprkinfo", GoodsCodeAndTexts},
    {u"spzhd", GoodsCodeAndTexts},
    {u"thinfo", GoodsCodeAndTexts},
    {u"wxd", GoodsCodeNameAccessories},
    {u"xsinfo", GoodsCodeAndTexts},
    {u"xsjl", GoodsCodeAndTexts},
    {u"xsspinfo", GoodsCodeAndTexts},
    {u"xsthinfo", GoodsCodeAndTexts},
    {u"ygz_tc_info", GoodsCodeNameAccessories},
};
// clang-format on

// A goods item as a refusal names it: 商品“name”（编号：code）, after
// 第row行 for a line of a bill's grid (row from 1).
QString GoodsNamed(const QString& name, const QString& code, int row = 0);

enum class GoodsSave { Saved, Duplicate };

bool GoodsCodeExists(Db& db, const QString& code);

// Rewrites code, name, accessories, unit and origin of the rows of `oldCode`
// in every table of the cascade. Runs inside the caller's transaction.
void RenameGoodsEverywhere(Db& db, const QString& oldCode, const GoodsItem& item);

// Appends the item to the grid dataset and posts it (`kcsl` 0), in one
// transaction with the check that refuses a code that exists. On an error
// the row is discarded and the error passed on.
GoodsSave AddGoods(DataSet& grid, const GoodsItem& item);

// Edits the grid's current row in one transaction: the duplicate check when
// the code changed, the cascade, the post. On an error everything is rolled
// back and the row's pending changes discarded, so a new attempt starts from
// the stored code again.
GoodsSave EditGoods(DataSet& grid, const GoodsItem& item);
