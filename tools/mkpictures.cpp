// Renders the navigation panel's category buttons, each 150 x 35 with its category's name:
// picture/e<n>.jpg for a category not chosen and picture/d<n>.jpg for the chosen one.
// Usage: mkpictures <folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// In the order of the category numbers 1..10.
const char16_t* const Names[] = {u"采购管理", u"销售管理", u"仓库管理", u"价保返利", u"财务管理",
                                 u"手机维修", u"统计查询", u"数据维护", u"基本设置", u"系统管理"};

QImage render(const QString& name, bool chosen) {
    QImage image(150, 35, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, 35);
    g.setColorAt(0.0, chosen ? QColor(0x3f, 0xa9, 0xf5) : QColor(0xf7, 0xfb, 0xff));
    g.setColorAt(1.0, chosen ? QColor(0x0b, 0x3d, 0x91) : QColor(0xd6, 0xe6, 0xf5));
    p.fillRect(image.rect(), g);
    p.setPen(chosen ? QColor(0x08, 0x2a, 0x66) : QColor(0xa8, 0xc4, 0xe0));
    p.drawLine(0, 34, 149, 34);
    // A small marker on the left, then the name.
    p.setBrush(chosen ? QColor(Qt::white) : QColor(0x0b, 0x3d, 0x91));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(22, 17.5), 4, 4);
    QFont f(u"Noto Sans CJK SC"_s);
    f.setPixelSize(16);
    f.setBold(chosen);
    p.setFont(f);
    p.setPen(chosen ? QColor(Qt::white) : QColor(0x1a, 0x2a, 0x44));
    p.drawText(QRect(36, 0, 110, 35), Qt::AlignLeft | Qt::AlignVCenter, name);
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    // Fonts without a screen: the build runs it on machines that have none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (int n = 1; n <= 10; ++n) {
        const QString name = QString::fromUtf16(Names[n - 1]);
        for (const bool chosen : {false, true}) {
            const QString file = folder + (chosen ? u"/d"_s : u"/e"_s) + QString::number(n) + u".jpg"_s;
            if (!render(name, chosen).save(file, "JPG", 92)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
