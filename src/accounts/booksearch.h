#pragma once
// The search dialogs of the four account books: one criterion of the book's
// bills, its value typed, chosen from a list or given as two dates; a
// successful search loads the book with the matching bills and closes.
#include <QString>

class ListWindow;
class QDialog;

// The dialog of the book (className "Tfrmghsyfk_search", "Tfrmghsysk_search",
// "Tfrmkhysk_search" or "Tfrmkhytk_search"), to be shown modally and freed by
// the book; nullptr for any other name.
QDialog* MakeBookSearch(const QString& className, ListWindow& book);
