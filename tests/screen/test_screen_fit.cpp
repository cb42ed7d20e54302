// Every window of the registry opened on a 1366x768 laptop screen, at the
// platform's font and at a 120-dpi one: it lies within the screen's
// available area, nothing in it is squeezed below what its layout needs,
// and every control it shows (its buttons, boxes and captions) is whole
// inside it. ctest runs this on an offscreen screen of that size
// (laptop.json).
#include "app/windowregistry.h"
#include "everywindow.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The part of the widget its ancestors show, in the window's coordinates;
// empty for a control inside a scrolled area, which may rightly be cut.
std::optional<QRect> shownPart(const QWidget* w, const QWidget* window) {
    QRect r = w->rect();
    for (const QWidget* p = w; p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            return std::nullopt;
        r = r.translated(p->pos()).intersected(p->parentWidget()->rect());
    }
    return r;
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLabel*>(w);
}

// What is wrong with the shown window on its screen, one line each.
QStringList faults(const QString& cls, QWidget* window) {
    QStringList out;
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!available.contains(frame))
        out << u"%1: frame %2,%3 %4x%5 outside the screen's %6x%7"_s.arg(cls)
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(available.width())
                   .arg(available.height());
    if (QLayout* layout = window->layout()) {
        const QSize least = layout->totalMinimumSize();
        if (window->width() < least.width() || window->height() < least.height())
            out << u"%1: %2x%3 below its layout's %4x%5"_s.arg(cls)
                       .arg(window->width())
                       .arg(window->height())
                       .arg(least.width())
                       .arg(least.height());
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window || !isControl(w) || w->size().isEmpty())
            continue;
        const std::optional<QRect> part = shownPart(w, window);
        if (part && part->size() != w->size())
            out << u"%1: %2 \"%3\" cut to %4x%5 of %6x%7"_s
                       .arg(cls, QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(part->width())
                       .arg(part->height())
                       .arg(w->width())
                       .arg(w->height());
    }
    return out;
}

class ScreenFitTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        RegisterEveryWindow();
        program.copyReports();
        font_ = QApplication::font();
        QFont f = font_;
        // The platform's font is laid out at 96 dpi; a 120-dpi desktop draws
        // the same points a quarter larger.
        f.setPointSizeF(f.pointSizeF() * GetParam() / 96.0);
        QApplication::setFont(f);
    }
    void TearDown() override { QApplication::setFont(font_); }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    QFont font_;
};

TEST_P(ScreenFitTest, EveryWindowLiesWithinTheScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->size(), QSize(1366, 768))
        << "run with QT_QPA_PLATFORM=offscreen:configfile=tests/screen/laptop.json";
    const QStringList classes = RegisteredWindows();
    ASSERT_GT(classes.size(), 40);
    QStringList wrong;
    ForEveryWindow([&](const QString& cls, QDialog& w) {
        if (w.isVisible())
            wrong += faults(cls, &w);
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenFitTest, ::testing::Values(96, 120),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "dpi"; });

} // namespace
