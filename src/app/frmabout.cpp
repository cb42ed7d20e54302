/*
 * Builds the about window once in its constructor: banner, title and a centred close button.
 * Nothing is loaded or changed later, and closing it ends the dialog as accepted.
 */
#include "app/frmabout.h"

#include "app/banner.h"
#include "app/logic/dm.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmabout::Tfrmabout(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral("关于本软件"));
    // Only the system menu in the title: no minimise, maximise or resize.
    MakeFixedDialog(this);

    auto* banner = new SignInBanner(this);
    banner->setObjectName(QStringLiteral("Image1"));

    LblTitle = new QLabel(QString::fromUtf16(ProductTitle), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont bold = LblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    LblTitle->setFont(bold);

    BtnClose = new QPushButton(QStringLiteral("关  闭(&X)"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(16);
    layout->addWidget(banner);
    layout->addWidget(LblTitle);
    layout->addLayout(buttons);

    // Must come after the layout is filled, since the size hint is taken from it. Only the width
    // has a minimum: 400 before scaling, against the banner's 380. The 0 leaves the height to the
    // contents.
    setFixedSize(sizeHint().expandedTo(Scaled(QSize(400, 0))));
}
