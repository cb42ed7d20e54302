#pragma once
// The price, quantity and serial-number boxes of the line dialogs, with the
// checks they make when left and the serial checks made before a line is
// staged. Shared by the line dialogs of every bill.
#include <QString>
#include <QStringList>

class NumberBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// A click into the box selects its whole text.
void SelectAllOnClick(QLineEdit* box);

// Digits and "." (typed, pasted or dropped); blank becomes "0"; a text
// that is no money value is refused on leaving. A click selects the whole
// text.
NumberBox* MakePriceBox(QWidget* parent, const QString& name);
// Digits only; blank or "0" becomes "1"; a text that is no whole number is
// refused on leaving. A click selects the whole text.
NumberBox* MakeQuantityBox(QWidget* parent, const QString& name);

// The quantity follows the number of serial lines typed (at least 1), and
// a serial typed twice is pointed out (the memo keeps its text).
void FollowSerialMemo(QPlainTextEdit* memo, NumberBox* quantity);

// The checks of the serial memo before its lines are staged, in order: a
// blank line, a count that differs from the quantity, a serial typed twice,
// a serial in stock already. Shows the first failure; false then.
bool CheckSerialMemo(const QStringList& lines, NumberBox* quantity);
