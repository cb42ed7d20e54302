/*
 * Reads the boxes of a goods form into a GoodsItem in stages and stops at the first thing that is
 * wrong. The fields that the early checks need are copied first; then come the text checks, the
 * category lookup, the number boxes and the figures, and the remaining fields are filled last. A
 * false return can therefore leave the item partly filled.
 */
#include "masterdata/goodsboxes.h"

#include "kit/text/countsubstr.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/category.h"

bool CheckGoodsBoxes(const GoodsBoxes& b, Db& db, GoodsItem& item) {
    item.spbh = b.spbh->text().trimmed();
    item.spmc = b.spmc->text().trimmed();
    item.lbmc = b.lb->currentText().trimmed();
    struct Check {
        QWidget* box;
        bool failed;
        const char16_t* message;
    };
    // The order of the entries decides which message is seen: with code and name both empty, only
    // the code is reported.
    const Check checks[] = {
        {b.spbh, item.spbh.isEmpty(), u"请填写商品的编号！"},
        {b.spbh, CountSubStr(item.spbh, QStringLiteral("'")) > 0, u"商品编号中不能出现引号！"},
        {b.spmc, item.spmc.isEmpty(), u"商品名称不能为空！"},
        {b.lb, item.lbmc.isEmpty(), u"所属类别不能为空！"},
    };
    for (const Check& c : checks) {
        if (c.failed) {
            Msg::info(QString::fromUtf16(c.message), QStringLiteral("提示"));
            c.box->setFocus();
            return false;
        }
    }
    if (!CategoryExists(db, item.lbmc)) {
        Msg::warning(QStringLiteral("所填写的商品类别名称不存在！"), QStringLiteral("提示"));
        b.lb->setFocus();
        return false;
    }
    // A text pasted into a number box is refused before anything is written.
    for (NumberBox* box : {b.bxsj, b.jj, b.sj, b.pfj, b.kcsx, b.kcxx, b.gdtc, b.sjtc, b.lrtc})
        if (!box->checkValue())
            return false;
    // A figure the file cannot keep exactly, and a price below zero (a box
    // filled from an older row), is named with its box.
    const std::pair<NumberBox*, const char16_t*> figures[] = {
        {b.jj, u"预设进价"},       {b.sj, u"预设售价"},     {b.pfj, u"预设批发价"},
        {b.gdtc, u"固定提成金额"}, {b.sjtc, u"售价提成率"}, {b.lrtc, u"利润提成率"}};
    for (const auto& [box, caption] : figures) {
        const QString name = QString::fromUtf16(caption);
        // Only the three prices are refused below zero; the commission figures go through
        // KeptFigure alone.
        const bool price = box == b.jj || box == b.sj || box == b.pfj;
        const bool kept = Msg::guard([&] {
            const QString what = GoodsNamed(item.spmc, item.spbh) + u'的' + name;
            if (price)
                RefuseBelowZero(what, QStringLiteral("价格"), *box->money(), name);
            KeptFigure(what, *box->money(), ChangeBox(name));
        });
        // One failed figure ends the check, so the boxes after it are not looked at.
        if (!kept) {
            box->setFocus();
            return false;
        }
    }
    item.pyjm = b.pyjm->text().trimmed();
    item.peijian = b.peijian->text().trimmed();
    item.dw = b.dw->currentText().trimmed();
    item.cd = b.cd->text().trimmed();
    item.bz = b.bz->text().trimmed();
    // The number boxes are dereferenced without a test here, which relies on the checkValue() loop
    // above having passed them.
    item.bxsj = *b.bxsj->whole();
    item.kcsx = *b.kcsx->whole();
    item.kcxx = *b.kcxx->whole();
    item.jj = *b.jj->money();
    item.sj = *b.sj->money();
    item.pfj = *b.pfj->money();
    item.gdtc = *b.gdtc->money();
    item.sjtc = *b.sjtc->money();
    item.lrtc = *b.lrtc->money();
    return true;
}
