#pragma once
// Black text of large glyphs put onto an image from a mask kept for each
// glyph at each size. Past the 64 pixels of its glyph cache Qt fills every
// glyph's outline anew, a few tenths of a millisecond for a glyph of a few
// hundred pixels; copying a mask takes a fifth of that. The designer paints
// hundreds of such glyphs at every zoom, scroll and drop.
#include <QCache>
#include <QImage>
#include <QList>
#include <QString>

class QGlyphRun;
class QPainter;
class QPointF;

class GlyphMasks {
public:
    // Puts `run`, placed at `at` in the painter's coordinates, onto the
    // image the painter paints, within its clip, in black. False, having
    // put nothing, where Qt paints the glyphs better: onto anything but a
    // 32-bit RGB image, turned or sheared, or small enough for Qt's own cache.
    bool draw(QPainter& painter, const QGlyphRun& run, const QPointF& at);
    // Takes now the memory for drawing glyphs of up to `pixels` device
    // pixels, which a larger zoom would otherwise take in the midst of a move.
    void reserve(int pixels);

    // A glyph's coverage as runs along each row: runs of full ink, and runs
    // of partial ink with their coverage. A large glyph is mostly empty or
    // full, so the runs hold a tenth of its pixels: fresh memory costs much
    // on some machines, and copying skips what is empty.
    struct Mask {
        struct Run {
            quint16 x;
            quint16 length;
            qint32 coverage; // into `partial`; -1: full ink
        };
        QPoint offset; // of the top-left corner from the glyph's origin, pixels
        int height = 0;
        QList<qint32> rows; // each row's first run, and one past the last row
        QList<Run> runs;
        QByteArray partial;
    };

private:
    struct Key {
        QString family, style;
        int weight;
        int size; // eighths of a device pixel
        quint32 glyph;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);
    // The mask of glyph `glyph` of the run's font at `pixelSize` device pixels.
    const Mask* mask(const QGlyphRun& run, quint32 glyph, double pixelSize);

    QCache<Key, Mask> masks_{32 << 20}; // bytes
    QImage scratch_;                    // where masks are drawn, kept to save its memory afresh
};
