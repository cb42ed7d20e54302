#pragma once
// The search dialog of the bill lists and books: the operator chooses one
// criterion from a list and gives its value in a box, a list or two dates
// (one of the three shows at a time); fuzzy or exact as the radios say,
// preset from the settings. The condition (values bound) is kept in
// SearchWhere and handed to the opener to load its list; the dialog closes
// when the load succeeds and stays for another try when it fails.
#include "kit/ui/basedialog.h"
#include "masterdata/logic/searchwhere.h"
#include "masterdata/searchdialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct Criterion {
    // Text: the edit box. Choice: the value list, filled with `items` or with
    // the rows of `itemsQuery` (one column) when chosen; typing is allowed
    // unless the dialog says otherwise.
    // Dates: the two pickers, both ends included. Serial: the edit box, a
    // handset's serial found in any writing.
    enum class Kind { Text, Choice, Dates, Serial };
    QString caption; // as listed in TiaoJianCmb ("入库单号")
    QString column;  // as the list query names it ("rkd.rkid"); never from input
    Kind kind = Kind::Text;
    QStringList items = {};
    QString itemsQuery = {};
};

struct CriterionSearchConfig {
    QString caption = QStringLiteral("查询");
    QString groupCaption;                          // GroupBox1, "采购入库查询"
    QList<Criterion> criteria;                     // in the order of the list
    QString comboName = QStringLiteral("Cmbfkfs"); // the value list's objectName
    int fromDaysBack = 7;                          // DTP1 starts this many days before today
    bool comboEditable = true;                     // false: a value must be chosen from the list
};

class CriterionSearchDialog : public BaseDialog {
    Q_OBJECT
public:
    // `apply` loads the opener's list with the condition; false keeps the
    // dialog open.
    using Apply = std::function<bool(const SearchCondition&)>;
    CriterionSearchDialog(const CriterionSearchConfig& config, Apply apply, QWidget* parent = nullptr);

    // "请选择查询依据！" when no criterion is chosen; otherwise builds the
    // condition, keeps it in SearchWhere, applies it and closes on success.
    void search();
    MatchMode mode() const { return radios_.mode(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the value control that fits the criterion and fills its list.
    void chooseCriterion(int index);

    CriterionSearchConfig config_;
    Apply apply_;
    MatchRadios radios_;
    QComboBox* criteria_;
    QLineEdit* edit_;
    QComboBox* values_;
    QDateEdit* from_;
    QLabel* toLabel_;
    QDateEdit* to_;
    QPushButton* searchButton_;
    bool shown_ = false;
};
