#pragma once
// The number boxes of the entry and search dialogs. A money box lets through
// only digits, the full stop, Backspace and Esc; a whole-number box only
// digits, Backspace and Esc, and refuses a pasted or dropped text that is
// not all digits. Leaving a box empty puts back its default;
// leaving a box with a text that does not convert (a whole number too large)
// shows the box's message and takes the focus back.
#include <QLineEdit>

#include <optional>

class Currency;

class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Money, Whole };
    NumberBox(Kind kind, const QString& defaultText, QWidget* parent = nullptr);

    // Shown (caption "提示", error icon) when a money box is left with a text
    // that is not a money value, and by the dialogs' saves for any value
    // that cannot be converted.
    // A money box holding an amount past what the program computes says so
    // instead, with the largest amount it takes.
    void setInvalidMessage(const QString& text) { invalidMessage_ = text; }
    QString invalidMessage() const;
    // The caption of the label whose buddy the box is, without its colon
    // and blanks ("进货数量"); empty when none.
    QString caption() const;
    // A money box for an amount never below zero (a price): the key filter
    // does not see a paste or a drop, so any edit that would leave a sign or
    // anything but digits and the full stop is refused as well.
    void refuseSign();
    // A click selects the whole text.
    void setSelectAllOnClick(bool on) { selectAllOnClick_ = on; }
    // A box checked as it is typed in says its message once for a text,
    // not again when that same text is left or saved.
    void setReportOnce(bool on) { reportOnce_ = on; }

    // The trimmed text as a value; nothing when it does not convert.
    std::optional<Currency> money() const;
    std::optional<qint64> whole() const;
    // Whether the text converts; otherwise shows the message and focuses the
    // box.
    bool checkValue();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Kind kind_;
    QString defaultText_;
    QString invalidMessage_;
    bool selectAllOnClick_ = false;
    bool checking_ = false;
    bool reportOnce_ = false;
    std::optional<QString> reported_;
};
