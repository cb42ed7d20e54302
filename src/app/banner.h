#pragma once
// The picture across the top of the sign-in and lock windows: the product
// title on a gradient, painted rather than loaded so nothing can go missing.
#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class SignInBanner : public QWidget {
    Q_OBJECT
public:
    explicit SignInBanner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {380, 72}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The body the sign-in and lock windows share: under the banner, a group box
// with the operator row, the password row, the red reminder (hidden, keeping
// its place) and the two buttons.
struct SignInForm {
    QLineEdit* password;
    QLabel* hint;
    QPushButton* sure;
    QPushButton* leave;
};

struct SignInFormText {
    QString userCaption;
    QString passCaption;
    QString passName;
    QString hint;
    QString hintName;
    QString leaveCaption;
    QString leaveName;
};

SignInForm BuildSignInForm(QDialog* dialog, QWidget* userBox, const SignInFormText& text);
