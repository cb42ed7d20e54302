#pragma once
// A number's display format as the grids give it ("###0.00", "#0个月",
// "###0.00%"): digit placeholders 0 and #, a decimal point, an optional
// thousands comma, and literal text before and after. Literal characters,
// % included, are copied as they are; an empty format shows the value plainly.
#include <QString>
#include <QVariant>

class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString& pattern);

    bool isPlain() const { return plain_; }
    // Null shows as empty; a text that is not a number is shown as it is.
    // A figure shows as held, rounded once to the places shown: a Currency
    // (a footer's sum), a REAL amount, a whole number and a number written
    // as text to their last digit, zeros past an amount's fourth decimal;
    // another real by the fifteen digits a double holds, zeros after them.
    QString apply(const QVariant& value) const;

private:
    bool plain_ = true;
    QString prefix_;
    QString suffix_;
    int minIntDigits_ = 0;
    int minDecimals_ = 0;
    int maxDecimals_ = 0;
    bool thousands_ = false;
};

// A value as a grid or a memo shows it without a format, exactly: whole
// numbers without a fraction, an amount as its money text ("-0.0025"), any
// other real by the fewest digits that give it back.
QString PlainText(const QVariant& value);
