#pragma once
// The picture across the top of the sign-in and lock windows: the product
// title on a gradient, painted rather than loaded so nothing can go missing.
#include <QWidget>

class SignInBanner : public QWidget {
    Q_OBJECT
public:
    explicit SignInBanner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {380, 72}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
