// The designer paints memos from their text laid out once, only where they
// show, and large glyphs from masks: what it shows must be what prints.
#include "kit/report/glyphmasks.h"
#include "kit/report/report.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr double PxPerMm = 8;

// The memo at (2, 2) mm on a white image of `size` mm, at PxPerMm.
QImage painted(const QSizeF& size, const std::function<void(QPainter&)>& paint) {
    QImage img((size * PxPerMm).toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(PxPerMm, PxPerMm);
    paint(p);
    return img;
}

struct Shape {
    const char* name;
    QSizeF size;
    double pt;
    HAlign halign;
    VAlign valign;
    bool wrap;
    QString text;
};

const Shape Shapes[] = {
    {"fits, centred", {40, 10}, 9, HAlign::Center, VAlign::Center, true, u"商品名称 Goods"_s},
    {"wraps to the foot and past it",
     {20, 9},
     12,
     HAlign::Left,
     VAlign::Top,
     true,
     u"华为手机小米苹果三星诺基亚摩托罗拉联想中兴"_s},
    {"overflows, centred both ways",
     {20, 9},
     14,
     HAlign::Center,
     VAlign::Center,
     true,
     u"华为手机小米苹果三星诺基亚摩托罗拉"_s},
    {"right and bottom, lines and tabs",
     {30, 20},
     10,
     HAlign::Right,
     VAlign::Bottom,
     true,
     u"第一行\n\t第二行\r第三行 "_s},
    {"one line, cut at the edge",
     {15, 8},
     11,
     HAlign::Left,
     VAlign::Center,
     false,
     u"很长很长的一行文字不折行"_s},
    {"text taller than its memo", {30, 6}, 40, HAlign::Left, VAlign::Bottom, true, u"大字大字大字"_s},
    {"empty, frame only", {10, 5}, 9, HAlign::Left, VAlign::Center, true, QString()},
};

Memo memoOf(const Shape& s) {
    Memo m;
    m.rect = QRectF(QPointF(2, 2), s.size);
    m.font.size = s.pt;
    m.halign = s.halign;
    m.valign = s.valign;
    m.wrap = s.wrap;
    m.frame = FrameAll;
    m.text = s.text;
    return m;
}

// Painted whole, and only over a strip across it, a memo's picture is
// PaintMemo's to the pixel: the lines that reach into the strip are drawn,
// the rest skipped.
TEST(MemoPicture, PaintsWhatPaintMemoPaints) {
    for (const Shape& s : Shapes) {
        SCOPED_TRACE(s.name);
        const Memo m = memoOf(s);
        const QSizeF page = s.size + QSizeF(4, 4);
        const QImage whole = painted(page, [&](QPainter& p) { PaintMemo(p, m.rect, m, m.text); });
        const MemoPicture picture(m, m.text, m.rect.size());
        EXPECT_EQ(
            painted(page, [&](QPainter& p) { picture.paint(p, m.rect.topLeft(), QRectF(QPointF(), page)); }),
            whole);
        const QRectF strip(0, 2 + s.size.height() / 3, page.width(), 2);
        const QImage part = painted(page, [&](QPainter& p) {
            p.setClipRect(strip);
            picture.paint(p, m.rect.topLeft(), strip);
        });
        const QRect inStrip = QRectF(strip.topLeft() * PxPerMm, strip.size() * PxPerMm).toRect();
        EXPECT_EQ(part.copy(inStrip), whole.copy(inStrip));
    }
}

// Glyphs past Qt's own cache come from masks: where Qt would put them,
// within the clip, half a pixel at most apart: compared in blocks of 8 by 8
// pixels, each block's mean grey near Qt's.
TEST(GlyphMasks, LargeGlyphsLandWhereQtPutsThem) {
    Memo m = memoOf({"", {60, 40}, 72, HAlign::Center, VAlign::Center, true, u"国图Ag"_s});
    const QSizeF page = m.rect.size() + QSizeF(4, 4);
    const MemoPicture picture(m, m.text, m.rect.size());
    const QImage qt =
        painted(page, [&](QPainter& p) { picture.paint(p, m.rect.topLeft(), QRectF(QPointF(), page)); });
    GlyphMasks masks;
    const QImage ours = painted(
        page, [&](QPainter& p) { picture.paint(p, m.rect.topLeft(), QRectF(QPointF(), page), &masks); });
    int inked = 0, worst = 0;
    for (int by = 0; by + 8 <= qt.height(); by += 8)
        for (int bx = 0; bx + 8 <= qt.width(); bx += 8) {
            int a = 0, b = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    a += qGray(qt.pixel(x, y));
                    b += qGray(ours.pixel(x, y));
                }
            inked += a < 64 * 200;
            worst = std::max(worst, std::abs(a - b) / 64);
        }
    EXPECT_GT(inked, 20); // the glyphs are there, large
    EXPECT_LE(worst, 30); // 18 where they land, 46 a pixel aside

    // Clipped to a strip, nothing lands outside it.
    const QRect strip(0, qt.height() / 2 - 20, qt.width(), 40);
    const QImage clipped = painted(page, [&](QPainter& p) {
        const QRectF mm(QPointF(strip.topLeft()) / PxPerMm, QSizeF(strip.size()) / PxPerMm);
        p.setClipRect(mm);
        picture.paint(p, m.rect.topLeft(), mm, &masks);
    });
    for (int y = 0; y < clipped.height(); ++y)
        for (int x = 0; x < clipped.width(); ++x) {
            if (!strip.contains(x, y)) {
                ASSERT_EQ(clipped.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
        }
}

} // namespace
