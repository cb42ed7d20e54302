#pragma once
// The about window: the product's banner and title.
#include "kit/ui/basedialog.h"

class QLabel;
class QPushButton;

class Tfrmabout : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmabout(QWidget* parent = nullptr);

private:
    QLabel* LblTitle;
    QPushButton* BtnClose;
};
