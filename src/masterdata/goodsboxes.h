#pragma once
// The boxes of a goods item that the goods dialog and the receipt's
// new-goods dialog share, read into the item in one place.
#include "kit/db/db.h"
#include "kit/ui/numberbox.h"
#include "masterdata/logic/goods.h"

#include <QComboBox>
#include <QLineEdit>

struct GoodsBoxes {
    QLineEdit* spbh;
    QLineEdit* spmc;
    QComboBox* lb;
    QLineEdit* pyjm;
    QLineEdit* peijian;
    QComboBox* dw;
    QLineEdit* cd;
    QLineEdit* bz;
    NumberBox* bxsj;
    NumberBox* kcsx;
    NumberBox* kcxx;
    NumberBox* jj;
    NumberBox* sj;
    NumberBox* pfj;
    NumberBox* gdtc;
    NumberBox* sjtc;
    NumberBox* lrtc;
};

// Checks code, name and category (quote guard, existing category) and the
// number boxes, saying what is wrong and putting the focus on the box; on
// success the item holds the boxes' values. Throws DbError.
bool CheckGoodsBoxes(const GoodsBoxes& boxes, Db& db, GoodsItem& item);
