/*
 * Paints large glyphs in black straight into an image's pixels, from coverage worked out once and
 * kept. The draw method checks that the painter's target and transform allow this, then puts each
 * glyph on a whole pixel. Its mask comes from the cache or, on a miss, from the outline filled
 * into the shared scratch image and packed into runs, which blacken writes within the clip. The
 * cache owns the masks and an insertion may drop one, so each pointer is used before the next mask
 * is asked for.
 */
#include "kit/report/glyphmasks.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

// Glyphs up to this size in device pixels come from Qt's own glyph cache.
constexpr double CachedGlyphPixels = 64;

// Each colour byte of `pixel` times a/255, rounded, as Qt blends.
inline quint32 scaled(quint32 pixel, quint32 a) {
    // Two bytes share one multiplication, each in 16 bits: at most 65025 + 254 + 128 = 65407, so
    // nothing carries into the neighbour. A byte of 200 with `a` 127 gives 25400 + 99 + 128 =
    // 25627, and 25627 >> 8 = 100.
    quint32 t = (pixel & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    pixel = ((pixel >> 8) & 0xff00ff) * a;
    pixel = (pixel + ((pixel >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return pixel | t;
}

// Black of the mask's coverage over `image` (32-bit RGB) with the mask's
// corner at `at`, within `clip` (the image's pixels).
void blacken(QImage& image, const GlyphMasks::Mask& mask, const QPoint& at, const QRect& clip) {
    const int top = std::max(clip.top(), at.y()), bottom = std::min(clip.bottom(), at.y() + mask.height - 1);
    const int left = clip.left(), right = clip.right() + 1;
    const auto* cover = reinterpret_cast<const uchar*>(mask.partial.constData());
    for (int y = top; y <= bottom; ++y) {
        auto* d = reinterpret_cast<quint32*>(image.scanLine(y));
        const int row = y - at.y();
        for (qsizetype i = mask.rows[row]; i < mask.rows[row + 1]; ++i) {
            const GlyphMasks::Mask::Run& run = mask.runs[i];
            const int from = std::max(left, at.x() + run.x),
                      to = std::min(right, at.x() + run.x + run.length);
            if (from >= to)
                continue;
            if (run.coverage < 0) {
                std::fill(d + from, d + to, 0xff000000u);
                continue;
            }
            // Skips the coverage of pixels cut off at the left: a run starting at -4 with the clip
            // at 0 begins at its fifth byte.
            const uchar* c = cover + run.coverage + (from - at.x() - run.x);
            for (int x = from; x < to; ++x, ++c)
                d[x] = scaled(d[x], 255 - *c) | 0xff000000u;
        }
    }
}

} // namespace

size_t qHash(const GlyphMasks::Key& k, size_t seed) {
    return qHashMulti(seed, k.family, k.style, k.weight, k.size, k.glyph);
}

const GlyphMasks::Mask* GlyphMasks::mask(const QGlyphRun& run, quint32 glyph, double pixelSize) {
    const QRawFont font = run.rawFont();
    // Sizes an eighth of a pixel apart look alike.
    const Key key{font.familyName(), font.styleName(), font.weight(), int(std::lround(pixelSize * 8)), glyph};
    if (const Mask* m = masks_.object(key))
        return m;
    // Scaled from the rounded size in the key, so the mask does not depend on which size asked
    // first: 100.05 pixels is drawn as 800 / 8 = 100.
    const double scale = key.size / 8.0 / font.pixelSize();
    const QPainterPath path = QTransform::fromScale(scale, scale).map(font.pathForGlyph(glyph));
    const QRect box = path.boundingRect().toAlignedRect();
    auto* m = new Mask;
    m->offset = box.topLeft();
    m->height = box.height();
    m->rows.reserve(box.height() + 1);
    if (!box.isEmpty() && box.width() <= 0xffff) {
        reserve(std::max(box.width(), box.height()));
        {
            QPainter p(&scratch_);
            // Source mode overwrites what an earlier glyph left; transparent laid over it would
            // change nothing.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(QRect(QPoint(0, 0), box.size()), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-box.topLeft());
            p.fillPath(path, Qt::black);
        }
        // Black ink: a pixel's alpha is its coverage.
        for (int y = 0; y < box.height(); ++y) {
            m->rows << qint32(m->runs.size());
            const auto* s = reinterpret_cast<const quint32*>(scratch_.constScanLine(y));
            for (int x = 0; x < box.width();) {
                if (s[x] == 0) {
                    ++x;
                    continue;
                }
                const int from = x;
                const bool full = s[x] >> 24 == 255;
                // A run ends where the ink stops or changes between full and partial: alphas 0,
                // 90, 255, 255, 40 give runs of 1, 2 and 1 pixels.
                while (x < box.width() && s[x] != 0 && (s[x] >> 24 == 255) == full)
                    ++x;
                qint32 at = -1;
                if (!full) {
                    at = qint32(m->partial.size());
                    for (int k = from; k < x; ++k)
                        m->partial.append(char(s[k] >> 24));
                }
                m->runs.append({quint16(from), quint16(x - from), at});
            }
        }
    } else {
        // A blank glyph is cached too, with no height, so its outline is not fetched again.
        m->height = 0;
    }
    m->rows << qint32(m->runs.size());
    const qsizetype bytes =
        m->runs.size() * qsizetype(sizeof(Mask::Run)) + m->rows.size() * 4 + m->partial.size() + 64;
    masks_.insert(key, m, bytes);
    // Looked up again because insert deletes at once a mask that costs more than the whole cache
    // holds.
    return masks_.object(key);
}

void GlyphMasks::reserve(int pixels) {
    if (scratch_.width() >= pixels && scratch_.height() >= pixels)
        return;
    // Neither side ever shrinks, so glyphs of mixed sizes do not make the image be allocated back
    // and forth.
    const int side = std::max({pixels, scratch_.width(), scratch_.height()});
    scratch_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    scratch_.fill(Qt::transparent);
}

bool GlyphMasks::draw(QPainter& painter, const QGlyphRun& run, const QPointF& at) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32)
        return false;
    const QTransform t = painter.deviceTransform();
    // A mask has one scale for both directions and is never mirrored, so unequal or negative
    // scales are left to Qt.
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || std::abs(t.m11() - t.m22()) > 1e-9 * t.m11())
        return false;
    const double pixelSize = run.rawFont().pixelSize() * t.m11();
    if (pixelSize <= CachedGlyphPixels)
        return false;
    QRect clip = image->rect();
    if (painter.hasClipping()) {
        const QRectF c = t.mapRect(painter.clipBoundingRect());
        // QRect's right and bottom are inclusive, hence the -1: a clip from 10.4 to 20.6 covers
        // pixels 10 to 20.
        clip &= QRect(QPoint(qRound(c.left()), qRound(c.top())),
                      QPoint(qRound(c.right()) - 1, qRound(c.bottom()) - 1));
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF origin = t.map(at + positions[i]);
        const Mask* m = mask(run, glyphs[i], pixelSize);
        if (!m || m->height == 0)
            continue;
        // The origin is rounded before the whole-pixel offset is added, so one mask serves every
        // fraction of a pixel: 100.6 with offset -3 gives 98.
        const QPoint corner(qRound(origin.x()) + m->offset.x(), qRound(origin.y()) + m->offset.y());
        if (corner.y() <= clip.bottom() && corner.y() + m->height > clip.top())
            blacken(*image, *m, corner, clip);
    }
    // True even if the clip hid every glyph, as the caller draws the run itself on false.
    return true;
}
