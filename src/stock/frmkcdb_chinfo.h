#pragma once
// The serials of one goods item in one warehouse, as the stock statistics
// shows them for its current holding; only shows what it is given.
#include "kit/ui/basedialog.h"
#include "purchase/lineform.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;

class Tfrmkcdb_chinfo : public BaseDialog {
    Q_OBJECT
public:
    struct Goods {
        QString spbh, spmc, peijian, ys, dw, cd;
    };
    explicit Tfrmkcdb_chinfo(QWidget* parent = nullptr);
    void setSerials(const Goods& goods, const QString& warehouse, const QStringList& serials);

private:
    GoodsLabels goods_;
    QLabel* Lbl_ch;
    QPlainTextEdit* MeoCh;
};
