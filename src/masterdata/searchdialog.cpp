/*
 * Builds a search form from a list of field descriptions and turns what was entered into one
 * search condition. The constructor makes a row and an input record per field; a search walks both
 * lists by the same index, feeds a builder, lets a subclass add its criteria and stops at the
 * first refusal. The finished condition is stored before the opener's callback loads its list, and
 * the callback's result together with the configuration decides whether the dialog closes. Values
 * are read from the live widgets, so the condition reflects the boxes at the moment of the search.
 */
#include "masterdata/searchdialog.h"

#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "kit/db/currency.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

MatchRadios MatchRadios::make(QWidget* parent) {
    MatchRadios r{new QRadioButton(QStringLiteral("模糊查询"), parent),
                  new QRadioButton(QStringLiteral("精确查询"), parent)};
    r.fuzzy->setObjectName(QStringLiteral("Opt1"));
    r.exact->setObjectName(QStringLiteral("Opt2"));
    // Radio buttons under one parent exclude each other, so checking one clears the other. mode()
    // relies on this and looks at the exact one only.
    r.fuzzy->setChecked(true);
    return r;
}

MatchMode MatchRadios::mode() const {
    return exact->isChecked() ? MatchMode::Exact : MatchMode::Fuzzy;
}

void MatchRadios::preset() {
    try {
        HourglassGuard hourglass;
        const bool exactFirst = ReadBaseSetBool(DM->db(), u"searchdefault");
        (exactFirst ? exact : fuzzy)->setChecked(true);
    } catch (const std::exception& e) {
        Msg::exception(e);
    }
}

// The configuration is held by reference, not copied, so it must outlive the dialog.
SearchDialog::SearchDialog(const SearchConfig& config, Apply apply, QWidget* parent)
    : BaseDialog(parent), searchConfig_(config), apply_(std::move(apply)) {
    setWindowTitle(searchConfig_.caption);
    MakeFixedDialog(this);
    form_ = new QGridLayout;
    // Each pass appends exactly one Input, whatever the kind, so inputs_[i] belongs to fields[i];
    // condition() pairs them by that index.
    for (const SearchField& f : searchConfig_.fields) {
        Input in;
        switch (f.kind) {
        case SearchField::Kind::DateRange: {
            auto* check = new QCheckBox(f.label, this);
            check->setObjectName(f.name);
            // With fromDaysBack at 7 and today the 15th, the range runs from the 8th to the 15th
            // until the user changes it.
            auto* from = new QDateEdit(QDate::currentDate().addDays(-f.fromDaysBack), this);
            auto* to = new QDateEdit(QDate::currentDate(), this);
            for (QDateEdit* d : {from, to}) {
                d->setCalendarPopup(true);
                d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            }
            from->setObjectName(f.fromName);
            to->setObjectName(f.toName);
            auto* range = new QWidget(this);
            auto* h = new QHBoxLayout(range);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(from);
            h->addWidget(new QLabel(f.between, range));
            h->addWidget(to);
            // A new QGridLayout already counts one row, so the first control goes to row 1 and
            // each later one to the row after the last.
            const int row = form_->rowCount();
            form_->addWidget(check, row, 0, Qt::AlignRight);
            form_->addWidget(range, row, 1);
            // Only the check box is kept. addField() finds the two pickers again by object name,
            // so fromName and toName must be set and be unique within the dialog.
            in.box = check;
            break;
        }
        case SearchField::Kind::Compare: {
            auto* op = new QComboBox(this);
            op->setObjectName(f.name);
            op->addItems({QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                          QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")});
            // A money box left empty takes 0 again; a count left empty stays
            // empty, and a search on its row asks for the number.
            auto* amount = new NumberBox(f.wholeNumber ? NumberBox::Kind::Whole : NumberBox::Kind::Money,
                                         f.wholeNumber ? QString() : QStringLiteral("0"), this);
            amount->setText(QStringLiteral("0"));
            amount->setObjectName(f.amountName);
            amount->setInvalidMessage(f.wholeNumber ? QStringLiteral("输入的数据不合法！请检查。")
                                                    : QStringLiteral("输入的不是货币型数据！请检查。"));
            auto* row = new QWidget(this);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(op);
            h->addWidget(amount, 1);
            addRow(f.label, row);
            in = {op, amount};
            break;
        }
        case SearchField::Kind::Text:
        default: {
            QWidget* w;
            if (!f.items.isEmpty()) {
                auto* c = new QComboBox(this);
                c->setEditable(true);
                c->addItems(f.items);
                // Filling an empty combo box makes its first item current; without this reset that
                // item's text would go into a search nobody asked to narrow.
                c->setCurrentIndex(-1);
                w = c;
            } else {
                w = new QLineEdit(this);
            }
            w->setObjectName(f.name);
            w->setMinimumWidth(Scaled(180));
            addRow(f.label, w);
            in.box = w;
            break;
        }
        }
        inputs_.append(in);
    }

    radios_ = MatchRadios::make(this);
    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("查询方式："), this));
    modes->addWidget(radios_.fuzzy);
    modes->addWidget(radios_.exact);
    modes->addStretch();

    searchButton_ = new QPushButton(QStringLiteral("查询(&S)"), this);
    searchButton_->setObjectName(searchConfig_.buttonName);
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    connect(searchButton_, &QPushButton::clicked, this, &SearchDialog::search);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton_);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    // The form is placed above the radios while it can still grow: rows a subclass adds later
    // through addRow() still appear here, and the fixed size constraint below makes the dialog
    // grow with them.
    layout->addLayout(form_);
    layout->addLayout(modes);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SearchDialog::addRow(const QString& label, QWidget* control) {
    auto* l = new QLabel(label, this);
    l->setBuddy(control);
    const int row = form_->rowCount();
    form_->addWidget(l, row, 0, Qt::AlignRight);
    form_->addWidget(control, row, 1);
}

void SearchDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    searchButton_->setDefault(true);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Presetting then would undo the mode chosen by the user; a show by the program does
    // read the setting again.
    if (event->spontaneous())
        return;
    radios_.preset();
}

void SearchDialog::keyPressEvent(QKeyEvent* event) {
    // 查询 is the default button: Enter searches from any box, check box or
    // radio; only another push button takes Enter for itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // In a text box the cast gives null and the search button is clicked; with 退出 focused,
        // Enter leaves the dialog. The return keeps the base class from acting on the same key as
        // well.
        auto* pressed = qobject_cast<QPushButton*>(focusWidget());
        (pressed ? pressed : searchButton_)->click();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

MatchMode SearchDialog::mode() const {
    return radios_.mode();
}

bool SearchDialog::addCriteria(SearchWhereBuilder&) {
    return true;
}

// Returns false only when a comparison has an operator but no usable number. An unchecked date
// range or an empty operator adds nothing and still returns true, so the other fields go on.
bool SearchDialog::addField(const SearchField& f, const Input& in, SearchWhereBuilder& builder) {
    switch (f.kind) {
    case SearchField::Kind::DateRange:
        if (static_cast<QCheckBox*>(in.box)->isChecked())
            builder.dateRange(f.column, findChild<QDateEdit*>(f.fromName)->date(),
                              findChild<QDateEdit*>(f.toName)->date());
        return true;
    case SearchField::Kind::Compare: {
        const QString op = static_cast<QComboBox*>(in.box)->currentText();
        if (op.isEmpty())
            return true;
        // Tested before checkValue() so that an empty box gets the field's own message, and the
        // focus lands where the number is to be typed.
        if (in.amount->text().trimmed().isEmpty()) {
            Msg::info(f.missing, QStringLiteral("提示"));
            in.amount->setFocus();
            return false;
        }
        // Compared as a number, never joined into the text.
        if (!in.amount->checkValue())
            return false;
        // The value is dereferenced without another test, which holds only because the empty text
        // and checkValue() were dealt with above. With >= chosen and 5 typed in a whole-number
        // box, the builder gets the column, >= and 5 as separate arguments.
        builder.compare(f.column, op,
                        f.wholeNumber ? QVariant(*in.amount->whole()) : bindable(*in.amount->money()));
        return true;
    }
    // The text is passed on even when empty, so the builder decides what an empty box means. The
    // serial flag counts only for a plain box; a field with items is searched as ordinary text.
    case SearchField::Kind::Text:
    default:
        if (auto* c = qobject_cast<QComboBox*>(in.box))
            builder.text(f.column, c->currentText());
        else if (f.serial)
            builder.serial(f.column, static_cast<QLineEdit*>(in.box)->text());
        else
            builder.text(f.column, static_cast<QLineEdit*>(in.box)->text());
        return true;
    }
}

// The match mode is read once, so one search treats its fields alike. The first refusal ends the
// walk, and the half-filled builder is dropped with it.
std::optional<SearchCondition> SearchDialog::condition() {
    SearchWhereBuilder builder(mode());
    for (int i = 0; i < searchConfig_.fields.size(); ++i)
        if (!addField(searchConfig_.fields[i], inputs_[i], builder))
            return std::nullopt;
    if (!addCriteria(builder))
        return std::nullopt;
    return builder.result();
}

void SearchDialog::search() {
    const std::optional<SearchCondition> found = condition();
    if (!found)
        return;
    // Stored before the load, so a load that fails still leaves this condition in place.
    SetSearchWhere(*found);
    // A failed load has shown its error and left the list closed.
    const bool loaded = !apply_ || apply_(*found);
    // Without a callback the search counts as loaded. A failed load closes the dialog too unless
    // stayOpenOnError is set, so an accepted dialog does not prove that the list was loaded.
    if (loaded || !searchConfig_.stayOpenOnError)
        accept();
}
