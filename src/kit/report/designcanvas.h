#pragma once
// The drawing surface of the report designer: the template's bands stacked
// to scale, each with its memos. The operator selects a memo by clicking it,
// moves it by dragging (also into another band), resizes it by its handles,
// changes a band's height by dragging its lower edge, nudges with the arrow
// keys (Shift: resize) and deletes with Delete. By keyboard, Tab and
// Shift+Tab select the memos in turn, band by band (past the last one the
// focus goes on), and Enter or F2 asks for the selected memo's text. The
// canvas edits the template it is given, which its designer owns.
//
// Painting large text costs much, and a memo may lie over hundreds of
// others: the canvas keeps the template as painted over the part in sight,
// and paints again only what changed. While a memo is dragged its frame
// moves over the picture kept, and the template is painted again where it
// was and where it lands only when it is dropped.
#include "kit/report/glyphmasks.h"
#include "kit/report/reporttemplate.h"

#include <QHash>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>

class MemoPicture;

// The zooms the designer offers, in percent.
inline constexpr int DesignerZooms[] = {75, 100, 125, 150, 200};

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    // What a memo's picture depends on.
    struct PictureKey {
        QString text;
        MemoFont font;
        QSizeF size;
        HAlign halign;
        VAlign valign;
        bool wrap;
        int frame;
        bool operator==(const PictureKey&) const = default;
    };

    explicit DesignCanvas(ReportTemplate& layout, QWidget* parent = nullptr);

    void setZoom(double zoom); // 1.0 = real size on the screen
    double zoom() const { return zoom_; }
    // Size and band positions after the template changed outside the canvas.
    void relayout();

    int selectedBand() const { return band_; }
    int selectedMemo() const { return memo_; }
    Band* band();
    Memo* memo();
    // -1 for none; a memo index needs its band.
    void select(int band, int memo = -1);
    void deleteSelectedMemo();

    // Screen rectangle of a band's area and of a memo, in canvas pixels.
    QRectF bandRect(int band) const;
    QRectF memoRect(int band, int memo) const;
    // The template changed within `area` (canvas pixels; everywhere when
    // empty) outside the canvas: it is painted again there.
    void repaintTemplate(const QRectF& area = {});

signals:
    void selectionChanged();
    // The template was edited here (geometry, band, delete).
    void edited();
    void editTextRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    double pxPerMm() const;
    double bandTop(int band) const;
    int bandAt(double y) const;
    int handleAt(const QPointF& pos) const;
    QList<QRectF> handles(const QRectF& r) const;
    double snap(double mm, Qt::KeyboardModifiers mods) const;
    // Keeps a memo of the band on the paper and inside the band.
    QRectF fit(const QRectF& rect, int band) const;
    void updateCursor(const QPointF& pos);
    // Selects the memo after (before) the selected one, or the first (last)
    // from the selected band on; false when there is none.
    bool selectAdjacentMemo(bool next);
    // Scrolls the selected memo into sight within the scroll area that
    // shows the canvas.
    void bringMemoIntoSight();
    // What a change of a memo, or of the selection, needs painted again: the
    // memo with its handles, and the band's caption that shows it selected.
    // A whole repaint of a full template takes about a second.
    QRect memoArea(int band, int memo) const;
    QRect memoArea(const QRectF& rect) const;
    void updateSelection();
    // Paints the bands and memos within `area` (the selection and a drag are
    // drawn over them): into the picture kept, where the template changed.
    void paintTemplate(QPainter& p, const QRect& area) const;
    // Where the template changed: painted again from the template, the rest
    // of what shows from the picture kept.
    void stale(const QRect& area);
    // Makes the picture kept cover `want` (canvas pixels), keeping what it
    // already holds there.
    void keepInSight(const QRect& want, qreal dpr);
    // The memo as painted, its text laid out once for every zoom.
    const MemoPicture& picture(const Memo& memo, const QSizeF& size) const;

    ReportTemplate& layout_;
    double zoom_ = 1;
    int band_ = -1;
    int memo_ = -1;
    Drag drag_ = Drag::None;
    int handle_ = -1;
    QPointF pressPos_;
    QRectF pressRect_;
    double pressHeight_ = 0;
    double dragHeight_ = 0; // a band's height while its edge is dragged
    bool dragged_ = false;
    // The template as painted over cacheRect_ (canvas pixels), and where it
    // no longer is.
    QImage cache_;
    QRect cacheRect_;
    QRegion stale_;
    mutable QHash<PictureKey, std::shared_ptr<MemoPicture>> pictures_;
    mutable GlyphMasks glyphMasks_;
};

size_t qHash(const DesignCanvas::PictureKey& key, size_t seed = 0);
