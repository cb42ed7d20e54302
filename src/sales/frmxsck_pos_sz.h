#pragma once
// The ticket settings of the point of sale: the ticket's printer (any of
// the installed ones, or a typed name) and its header and footer lines,
// each kept to what the ticket's one-line box prints, which shows under the
// box while its text is typed.
#include "kit/ui/basedialog.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

class Tfrmxsck_pos_sz : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmxsck_pos_sz(QWidget* parent = nullptr);

    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TextBox {
        QLineEdit* box;
        QString caption;
        // Under the box, while its text is typed: what of it the ticket
        // prints, when that is not the whole text.
        QLabel* prints;
    };
    // What the ticket prints of each box, in the order of `texts_`.
    QStringList whatPrints() const;
    void showWhatPrints();
    // Cuts each text of the boxes to what the ticket prints of it; the
    // words that name the texts cut, empty when none was.
    QString keepToWhatPrints();

    QComboBox* CmbPrinters;
    QLineEdit* Edttitle_1;
    QLineEdit* Edttitle_2;
    QLineEdit* Edtend_1;
    QLineEdit* Edtend_2;
    QList<TextBox> texts_;
    bool shown_ = false;
};
