#pragma once
// The search dialog of a list: its fields build the search condition (bound
// values, fuzzy or exact as the radios say, preset from the settings), which
// is kept in SearchWhere and handed to the opener to load its list. The
// dialog then closes; when the load fails, as configured, either closes too
// (the list stays empty until it is refreshed) or stays for another try.
#include "kit/ui/basedialog.h"
#include "masterdata/logic/searchwhere.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class NumberBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QRadioButton;

// The fuzzy and exact radios of the search dialogs.
struct MatchRadios {
    // Makes `Opt1` "模糊查询" and `Opt2` "精确查询", fuzzy on.
    static MatchRadios make(QWidget* parent);
    MatchMode mode() const;
    // The settings say which mode an operator usually wants (searchdefault
    // true: exact). A failed read is shown and leaves the radios as they are.
    void preset();

    QRadioButton* fuzzy = nullptr;
    QRadioButton* exact = nullptr;
};

// A criterion of the dialog.
struct SearchField {
    // Text: a box, or an editable list when `items` are given. DateRange: a
    // check box and two pickers, applied when checked. Compare: an operator
    // list (empty, = <> > < >= <=) and a number box, applied when an
    // operator is chosen.
    enum class Kind { Text, DateRange, Compare };
    Kind kind = Kind::Text;
    QString column; // as the list query names it ("ysmc", "rkd.ghs")
    QString name;   // objectName of the box, the range's check box or the operator list
    QString label;
    QStringList items = {};
    QString fromName = {}; // DateRange: the pickers
    QString toName = {};
    int fromDaysBack = 7;     // DateRange: the first picker starts this many days before today
    QString between = QStringLiteral("~"); // DateRange: the text between the pickers
    QString amountName = {};  // Compare: the number box, "0" at first
    bool wholeNumber = false; // Compare: a whole-number box instead of a money box
    QString missing = {};     // Compare: an operator without a number ("提示")
    bool serial = false;      // Text: a handset's serial, found in any writing
};

struct SearchConfig {
    QString caption = QStringLiteral("查询");
    QString buttonName = QStringLiteral("BtnSave"); // the search button's objectName
    QList<SearchField> fields;                      // visited in this order
    bool stayOpenOnError = false;
};

class SearchDialog : public BaseDialog {
    Q_OBJECT
public:
    // `apply` loads the opener's list with the condition.
    using Apply = std::function<bool(const SearchCondition&)>;
    SearchDialog(const SearchConfig& config, Apply apply, QWidget* parent = nullptr);

    MatchMode mode() const;
    // Builds the condition from the fields; nothing when a field refuses.
    std::optional<SearchCondition> condition();
    void search();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Criteria a dialog adds after the configured ones; false refuses the
    // search, the dialog stays open.
    virtual bool addCriteria(SearchWhereBuilder& builder);
    // Puts a labelled control under the configured criteria.
    void addRow(const QString& label, QWidget* control);

    const SearchConfig& searchConfig_;

private:
    struct Input {
        QWidget* box = nullptr; // box, list, check box or operator list
        NumberBox* amount = nullptr;
    };
    bool addField(const SearchField& f, const Input& in, SearchWhereBuilder& builder);

    Apply apply_;
    QGridLayout* form_;
    QList<Input> inputs_; // one per configured field
    MatchRadios radios_;
    QPushButton* searchButton_;
};
