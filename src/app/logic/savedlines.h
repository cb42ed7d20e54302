#pragma once
// The lines of saved bills. A line table holds the lines of saved bills and
// the draft lines of bills still being entered on every computer, filed under
// the number each window shows; two computers may show the same number, and
// the one that saves first keeps it. A save dates each of its lines and files
// it under the saved key (the saved number followed by the computer's name);
// a draft has no date. A view per line table holds exactly those saved rows,
// and every reader of a saved bill's lines (lists, prints, searches,
// enquiries, the summary, removals) reads them through it, so a draft of
// another computer under a number already saved never counts.
#include "kit/db/db.h"

#include <QString>
#include <QStringView>

struct SavedLineView {
    QStringView name;   // the view, used in place of the table
    QStringView table;  // the line table, drafts included
    QStringView number; // the bill number column
    QStringView key;    // the draft key column
    QStringView date;   // the date the save writes
    QString view() const { return name.toString(); }
    // What a draft line meets: a save takes only these, since an id or key
    // its window still holds after a restore may name a saved line.
    QString draft() const { return date.toString() + QStringLiteral(" is null"); }
};

inline constexpr SavedLineView SavedReceiptLines{u"saved_rkinfo", u"rkinfo", u"rkid", u"rkid_bak", u"rkrq"};
inline constexpr SavedLineView SavedReturnLines{u"saved_thinfo", u"thinfo", u"thid", u"thid_bak", u"thrq"};
inline constexpr SavedLineView SavedSalesLines{u"saved_xsinfo", u"xsinfo", u"xsid", u"xsid_bak", u"xsrq"};
inline constexpr SavedLineView SavedSalesReturnLines{u"saved_xsthinfo", u"xsthinfo", u"tsid", u"tsid_bak",
                                                     u"tsrq"};
inline constexpr SavedLineView SavedTransferLines{u"saved_dbinfo", u"dbinfo", u"dbid", u"dbid_bak", u"dbrq"};
inline constexpr SavedLineView SavedStocktakingLines{u"saved_pddinfo", u"pddinfo", u"pddh", u"pddh_bak",
                                                     u"pdrq"};
inline constexpr SavedLineView SavedSupplierPpLines{u"saved_ghsjbinfo", u"ghsjbinfo", u"djid", u"djid_bak",
                                                    u"kdrq"};
inline constexpr SavedLineView SavedSupplierRebateLines{u"saved_ghsflinfo", u"ghsflinfo", u"djid", u"djid_bak",
                                                        u"kdrq"};
inline constexpr SavedLineView SavedCustomerPpLines{u"saved_khjbinfo", u"khjbinfo", u"djid", u"djid_bak",
                                                    u"kdrq"};
inline constexpr SavedLineView SavedCustomerRebateLines{u"saved_khflinfo", u"khflinfo", u"djid", u"djid_bak",
                                                        u"kdrq"};

inline constexpr SavedLineView SavedLineViews[] = {
    SavedReceiptLines,     SavedReturnLines,     SavedSalesLines,          SavedSalesReturnLines,
    SavedTransferLines,    SavedStocktakingLines, SavedSupplierPpLines,    SavedSupplierRebateLines,
    SavedCustomerPpLines,  SavedCustomerRebateLines};

// The view of line table `table`; throws std::invalid_argument for a table
// without one.
const SavedLineView& SavedLinesOf(QStringView table);

// The statement that makes the view: the rows with a date, filed under a key
// that begins with their own number.
QString SavedLineViewSql(const SavedLineView& v);

// Makes the views the file lacks: a new file gets them all, a file made
// before them gets them at its first opening. Nothing is written when all
// are there.
void CreateSavedLineViews(Db& db);
