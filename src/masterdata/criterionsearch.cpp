/*
 * Turns one chosen criterion and its value into a bound search condition. The constructor lists
 * the criteria in configuration order, so the position in that list is also the index into
 * config_.criteria, and both chooseCriterion and search rely on this. Choosing a criterion swaps
 * the visible value control; searching reads the control that belongs to the criterion's kind,
 * stores the condition and hands it to the opener's callback. The callback's answer decides
 * whether the dialog closes.
 */
#include "masterdata/criterionsearch.h"

#include "app/logic/dm.h"
#include "kit/text/serial.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CriterionSearchDialog::CriterionSearchDialog(const CriterionSearchConfig& config, Apply apply,
                                             QWidget* parent)
    : BaseDialog(parent), config_(config), apply_(std::move(apply)) {
    setWindowTitle(config_.caption);
    MakeFixedDialog(this);

    auto* group = new QGroupBox(config_.groupCaption, this);
    group->setObjectName(u"GroupBox1"_s);
    auto* label1 = new QLabel(u"查询方式"_s, group);
    label1->setObjectName(u"Label1"_s);
    radios_ = MatchRadios::make(group);
    auto* label2 = new QLabel(u"查询依据"_s, group);
    label2->setObjectName(u"Label2"_s);
    criteria_ = new QComboBox(group);
    criteria_->setObjectName(u"TiaoJianCmb"_s);
    for (const Criterion& c : config_.criteria)
        criteria_->addItem(c.caption);
    // Adding the first item to an empty combo box selects it, so the selection is taken back here.
    // This happens before currentIndexChanged is connected, so chooseCriterion does not run during
    // construction and the plain edit box is what shows at first.
    criteria_->setCurrentIndex(-1);
    label2->setBuddy(criteria_);
    auto* label3 = new QLabel(u"查询条件"_s, group);
    label3->setObjectName(u"Label3"_s);

    // The edit, the list and the date range take the same place; one shows.
    edit_ = new QLineEdit(group);
    edit_->setObjectName(u"SearchStrEdt"_s);
    values_ = new QComboBox(group);
    values_->setObjectName(config_.comboName);
    // Must come before the event filters are installed below: the combo box has a line edit only
    // once it is editable.
    values_->setEditable(config_.comboEditable);
    // Enter goes to the search button; it must not add the typed text to the list.
    values_->setInsertPolicy(QComboBox::NoInsert);
    values_->hide();
    // This holder itself is never hidden; chooseCriterion shows and hides the two pickers and the
    // label inside it.
    auto* dates = new QWidget(group);
    auto* h = new QHBoxLayout(dates);
    h->setContentsMargins(0, 0, 0, 0);
    from_ = new QDateEdit(dates);
    from_->setObjectName(u"DTP1"_s);
    toLabel_ = new QLabel(u"至"_s, dates);
    toLabel_->setObjectName(u"Label4"_s);
    to_ = new QDateEdit(dates);
    to_->setObjectName(u"DTP2"_s);
    // The label is added right after the first picker, which puts it between the two.
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        d->hide();
        h->addWidget(d, 1);
        if (d == from_)
            h->addWidget(toLabel_);
    }
    toLabel_->hide();
    auto* value = new QWidget(group);
    auto* stack = new QHBoxLayout(value);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(edit_);
    stack->addWidget(values_);
    stack->addWidget(dates);

    auto* modes = new QHBoxLayout;
    modes->addWidget(radios_.fuzzy);
    modes->addWidget(radios_.exact);
    modes->addStretch();
    auto* form = new QGridLayout(group);
    form->addWidget(label1, 0, 0);
    form->addLayout(modes, 0, 1);
    form->addWidget(label2, 1, 0);
    form->addWidget(criteria_, 1, 1);
    form->addWidget(label3, 2, 0);
    form->addWidget(value, 2, 1);
    form->setColumnStretch(1, 1);

    searchButton_ = new QPushButton(u"查询(&S)"_s, this);
    searchButton_->setObjectName(u"SearchBtn"_s);
    auto* cancel = new QPushButton(u"取消(&C)"_s, this);
    cancel->setObjectName(u"CancelBtn"_s);
    connect(searchButton_, &QPushButton::clicked, this, &CriterionSearchDialog::search);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(criteria_, &QComboBox::currentIndexChanged, this, &CriterionSearchDialog::chooseCriterion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(Scaled(QSize(343, 190)));

    // An editable list has its own line edit, so the filter sits on both and Enter is caught
    // whichever of them gets the key. A list that is not editable has no line edit, hence the null
    // check.
    edit_->installEventFilter(this);
    values_->installEventFilter(this);
    if (values_->lineEdit())
        values_->lineEdit()->installEventFilter(this);
}

// Presets the radios and dates on the first real show only. Spontaneous events come from the
// window system, for example when the window is restored, and a later show of the same dialog
// keeps what the operator had set. With fromDaysBack at 7, a dialog opened on the 10th starts its
// range on the 3rd.
void CriterionSearchDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_ || event->spontaneous())
        return;
    shown_ = true;
    radios_.preset();
    const QDate today = QDate::currentDate();
    to_->setDate(today);
    from_->setDate(today.addDays(-config_.fromDaysBack));
}

bool CriterionSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the value moves on to the search button; it does not search.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            searchButton_->setFocus();
            // Returning true swallows the key; passed on, it would reach the dialog, where Enter
            // presses the default button.
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// Runs on each change of the criterion. The index is -1 when nothing is selected, and then the
// controls stay as they are. For Text and Serial the edit box keeps what was typed under the
// previous criterion.
void CriterionSearchDialog::chooseCriterion(int index) {
    if (index < 0 || index >= config_.criteria.size())
        return;
    const Criterion& c = config_.criteria.at(index);
    const bool dates = c.kind == Criterion::Kind::Dates;
    const bool choice = c.kind == Criterion::Kind::Choice;
    from_->setVisible(dates);
    toLabel_->setVisible(dates);
    to_->setVisible(dates);
    edit_->setVisible(!dates && !choice);
    values_->setVisible(choice);
    if (!choice)
        return;
    // One combo box serves every Choice criterion, so the values of the previous one have to go
    // first.
    values_->clear();
    if (!c.itemsQuery.isEmpty()) {
        // A failed query is shown and leaves the list empty; the dialog stays usable, and if the
        // list is editable a value can still be typed.
        try {
            HourglassGuard hourglass;
            for (const Row& r : DM->db().query(c.itemsQuery).rows)
                values_->addItem(r.value(0).toString());
        } catch (const std::exception& e) {
            Msg::exception(e);
        }
    } else {
        values_->addItems(c.items);
    }
    // Filling the list has selected its first entry. Without this, a search would use a value the
    // operator never chose.
    values_->setCurrentIndex(-1);
    if (values_->isEditable())
        values_->clearEditText();
}

void CriterionSearchDialog::search() {
    const int index = criteria_->currentIndex();
    if (index < 0 || index >= config_.criteria.size()) {
        Msg::info(u"请选择查询依据！"_s, u"提示"_s);
        criteria_->setFocus();
        return;
    }
    const Criterion& c = config_.criteria.at(index);
    // The radios are read at the moment of the search, so a change of mode after choosing the
    // criterion still counts.
    SearchWhereBuilder builder(radios_.mode());
    switch (c.kind) {
    case Criterion::Kind::Dates:
        builder.dateRange(c.column, from_->date(), to_->date());
        break;
    case Criterion::Kind::Choice:
        builder.text(c.column, values_->currentText(), EmptyInput::Match);
        break;
    // The test looks at the normalised serial, while the builder receives the text as typed. Input
    // that normalises to nothing falls through to the Text case and is searched there as plain
    // text.
    case Criterion::Kind::Serial:
        // Nothing typed lists what it always listed.
        if (!NormalSerial(edit_->text()).isEmpty()) {
            builder.serial(c.column, edit_->text());
            break;
        }
        [[fallthrough]];
    case Criterion::Kind::Text:
    default:
        builder.text(c.column, edit_->text(), EmptyInput::Match);
        break;
    }
    const SearchCondition condition = builder.result();
    // Stored before the callback runs, so SearchWhere holds the new condition even when the load
    // fails and the dialog stays open.
    SetSearchWhere(condition);
    // A failed load has shown its error; the operator may try again.
    if (!apply_ || apply_(condition))
        accept();
}
