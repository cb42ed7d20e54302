#pragma once
// The line-details viewers of the account books: the goods lines of the one
// bill current in the book, read once when shown, printed or exported; they
// change no data.
#include <QString>

class QWidget;

// Shows the viewer `className` ("Tfrmghsfk_rkinfo", "Tfrmghsysk_thinfo",
// "Tfrmghsysk_jbinfo", "Tfrmkhytk_thinfo", "Tfrmkhytk_jbinfo",
// "Tfrmkhysk_xsinfo") of the bill `billNo` modally. The two *_jbinfo viewers
// take their caption from the book, and it chooses the lines they read: the
// price-protection caption its price-protection bill, any other the rebate
// bill. The others have their own caption and ignore `caption`. Any other
// class name shows nothing.
void ShowLineViewer(const QString& className, const QString& caption, const QString& billNo, QWidget* parent);
