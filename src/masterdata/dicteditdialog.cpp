/*
 * Builds an entry form from a list of field descriptions and saves it as a new row or as a change
 * to the current one. The constructor files each box under its column name, and filling, reading,
 * focusing and checking all go through that lookup. Showing the dialog fixes the mode and, for an
 * edit, loads the current row. Saving takes one snapshot of the boxes, validates it, then looks
 * for taken keys and writes inside a single transaction, with messages kept until after it has
 * ended. Subclasses can replace the mode, the insert, the snapshot and the clearing.
 */
#include "masterdata/dicteditdialog.h"

#include "app/logic/dm.h"
#include "app/logic/pinyin.h"
#include "kit/db/currency.h"
#include "kit/text/countsubstr.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <optional>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
// What a date box's row held when it was no date the box can show.
const char* const StoredDate = "storedDate";

// A calendar opened on a box with no date turns to this month, not the lowest one.
class TodaysPage : public QObject {
public:
    using QObject::QObject;
    // Installed only on calendar widgets, which is what makes the cast valid. A box with no date
    // sits on the minimum date, so that selection marks the case. Only the page turns; the
    // selected date stays, and returning false lets the show go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* calendar = static_cast<QCalendarWidget*>(watched);
        if (event->type() == QEvent::Show && calendar->selectedDate() == calendar->minimumDate())
            calendar->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
        return false;
    }
};

} // namespace

DictEditDialog::DictEditDialog(const DictionaryConfig& config, QWidget* parent)
    : DictEditDialog(config, config.editor, parent) {}

// Both the configuration and the editor are held by reference, so they must outlive the dialog.
DictEditDialog::DictEditDialog(const DictionaryConfig& config, const EditorConfig& editor, QWidget* parent)
    : BaseDialog(parent), config_(config), editor_(editor) {
    MakeFixedDialog(this);
    form_ = new QGridLayout;
    int row = 0;
    for (const EditField& f : editor_.fields) {
        QWidget* w;
        switch (f.kind) {
        case EditField::Kind::Combo: {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            c->addItems(f.items);
            // Undoes the automatic selection of the first item, so a new entry starts with an
            // empty box.
            c->setCurrentIndex(-1);
            w = c;
            break;
        }
        case EditField::Kind::Date: {
            auto* d = new QDateEdit(QDate::currentDate(), this);
            d->setCalendarPopup(true);
            d->setDisplayFormat(DateFormat);
            // The lowest date stands for "no date": a row stored without one
            // shows blank and keeps what it had unless a date is picked.
            d->setSpecialValueText(QStringLiteral(" "));
            // calendarWidget() returns null unless the popup is already switched on, so
            // setCalendarPopup has to come first. The filter is a child of the date box and goes
            // with it.
            d->calendarWidget()->installEventFilter(new TodaysPage(d));
            w = d;
            break;
        }
        case EditField::Kind::Money: {
            auto* m = new NumberBox(NumberBox::Kind::Money, QStringLiteral("0"), this);
            m->setInvalidMessage(QStringLiteral("输入的不是货币型数据！请检查。"));
            // A pay is never below zero: a pasted sign is refused as a typed one is.
            m->refuseSign();
            w = m;
            break;
        }
        case EditField::Kind::Line:
        default:
            w = new QLineEdit(this);
            break;
        }
        w->setObjectName(f.name);
        w->setMinimumWidth(Scaled(180));
        auto* label = new QLabel(f.label, this);
        label->setBuddy(w);
        form_->addWidget(label, row, 0, Qt::AlignRight);
        form_->addWidget(w, row, 1);
        // Columns must be unique among the fields: a second field with the same column would
        // replace the first in both maps, and its box would be the only one read or filled.
        boxes_.insert(f.column, w);
        rows_.insert(f.column, row);
        ++row;
    }
    // When no source column is named, the lookup finds no box and no link is made.
    if (auto* source = qobject_cast<QLineEdit*>(box(editor_.pinyinSource))) {
        // Any change of the name, typed or set, proposes its initials.
        connect(source, &QLineEdit::textChanged, this,
                [this](const QString& text) { setBoxText(editor_.pinyinTarget, pinyinShortCode(text)); });
    }

    save_ = new QPushButton(QStringLiteral("保存(&S)"), this);
    save_->setObjectName(QStringLiteral("BtnSave"));
    exit_ = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit_->setObjectName(QStringLiteral("BtnExit"));
    connect(save_, &QPushButton::clicked, this, &DictEditDialog::save);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(exit_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so a control placed later by addBeside still gets
    // its room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DataSet& DictEditDialog::list() const {
    return RoleDataSet(config_.data);
}

// Grid columns 0 and 1 hold the label and the box. For a column without a box nothing is placed.
void DictEditDialog::addBeside(const QString& column, QWidget* control) {
    if (rows_.contains(column))
        form_->addWidget(control, rows_.value(column), 2);
}

// A date box on its minimum date gives back the text remembered by setBoxText instead of that
// date, so saving does not invent a date for a row that had none. A column without a box reads as
// an empty string.
QString DictEditDialog::boxText(const QString& column) const {
    QWidget* w = box(column);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* d = qobject_cast<QDateEdit*>(w))
        return d->date() == d->minimumDate() ? d->property(StoredDate).toString()
                                              : d->date().toString(DateFormat);
    return {};
}

void DictEditDialog::setBoxText(const QString& column, const QString& text) {
    QWidget* w = box(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setEditText(text);
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        // Parsing is strict. "2020/1/5" does not fit the format, so the text goes into the
        // property, the box shows blank, and boxText returns "2020/1/5" unchanged. A valid date
        // empties the property, so no old text lingers.
        const QDate date = QDate::fromString(text, DateFormat);
        d->setProperty(StoredDate, date.isValid() ? QString() : text);
        d->setDate(date.isValid() ? date : d->minimumDate());
    }
}

// The flag pointer is null by default; a dictionary has to set it, or a subclass has to override
// this.
bool DictEditDialog::readAddMode() const {
    return *config_.addMode;
}

// Each show that is not from the window system reads the mode again and, for an edit, refills the
// boxes from the list's current row. In add mode, or with no current row, the boxes keep what they
// hold.
void DictEditDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (event->spontaneous())
        return;
    adding_ = readAddMode();
    setWindowTitle(adding_ ? editor_.addCaption : editor_.editCaption);
    if (!adding_ && list().current() >= 0) {
        const Row& current = list().currentRow();
        for (const EditField& f : editor_.fields) {
            if (f.kind == EditField::Kind::Money)
                setBoxText(f.column, current.money(f.column).toString());
            else
                setBoxText(f.column, current.text(f.column));
        }
    }
    if (!editor_.fields.isEmpty())
        box(editor_.fields.first().column)->setFocus();
}

FieldValues DictEditDialog::values() const {
    FieldValues v;
    for (const EditField& f : editor_.fields) {
        if (f.kind == EditField::Kind::Money) {
            // The cast relies on the constructor making a NumberBox for each Money field. Text
            // that gives no amount becomes a null value here; save runs checkMoneyBoxes before
            // anything is written.
            auto amount = static_cast<NumberBox*>(box(f.column))->money();
            // A plain number, so the list shows and sorts it like a loaded one.
            v.append({f.column, amount ? QVariant(amount->toDouble()) : QVariant()});
        } else {
            // Trimmed here, so the key checks, the search for duplicates and the write all see the
            // same text: " A1 " counts as "A1".
            v.append({f.column, boxText(f.column).trimmed()});
        }
    }
    return v;
}

// Emptying the pinyin source fires its textChanged and so refills the target as well.
void DictEditDialog::clearAfterAdd() {
    for (const EditField& f : editor_.fields) {
        if (f.keepAfterAdd)
            continue;
        if (f.kind == EditField::Kind::Money)
            setBoxText(f.column, QStringLiteral("0"));
        else if (f.kind == EditField::Kind::Date)
            static_cast<QDateEdit*>(box(f.column))->setDate(QDate::currentDate());
        else
            setBoxText(f.column, QString());
    }
    if (!editor_.keys.isEmpty())
        focusKey(editor_.keys.first());
}

void DictEditDialog::afterAdd(const QString&) {
    clearAfterAdd();
}

// Runs inside save's open transaction, once the keys are found to be free. An override that throws
// skips the commit, and save shows the error.
void DictEditDialog::insertEntry(const FieldValues& values) {
    AppendEntry(list(), values);
}

void DictEditDialog::focusKey(const EditKey& key) {
    if (QWidget* w = box(key.column))
        w->setFocus();
}

// Stops at the first money box that fails, so the operator deals with one at a time.
bool DictEditDialog::checkMoneyBoxes() {
    for (const EditField& f : editor_.fields) {
        if (f.kind != EditField::Kind::Money)
            continue;
        auto* amount = static_cast<NumberBox*>(box(f.column));
        if (!amount->checkValue())
            return false;
        // Written as a plain number, past the check of a bound amount.
        if (!amount->money()->storable()) {
            // Labels carry a colon and padding spaces that would look wrong inside a sentence: "工
            // 资：" becomes "工资", and the advice reads "没有保存，请检查工资。".
            QString what = f.label;
            what.remove(u'：').remove(u' ').remove(u'　');
            Msg::exception(MoneyOverflow(what + u' ' + amount->money()->toString() + u' ',
                                         QStringLiteral("没有保存，请检查") + what + u'。'));
            amount->setFocus();
            return false;
        }
    }
    return true;
}

void DictEditDialog::save() {
    // The boxes are read once. Everything below, from the checks to the write, uses this snapshot,
    // so what was checked is what is stored.
    const FieldValues v = values();
    const EditorConfig& ed = editor_;
    auto keyText = [&](const EditKey& k) { return FieldValue(v, k.column).toString(); };
    // Each key passes both tests before the next is looked at, and the first failure ends the save
    // without touching the database.
    for (const EditKey& k : ed.keys) {
        if (keyText(k).isEmpty()) {
            k.empty.show();
            focusKey(k);
            return;
        }
        if (CountSubStr(keyText(k), QStringLiteral("'")) > 0) {
            k.quote.show();
            focusKey(k);
            return;
        }
    }
    if (!checkMoneyBoxes())
        return;
    // The name used in messages is the name column if one is set, otherwise the first key,
    // otherwise empty.
    const QString name = !ed.nameColumn.isEmpty() ? FieldValue(v, ed.nameColumn).toString()
                         : ed.keys.isEmpty()      ? QString()
                                                  : keyText(ed.keys.first());
    Db& db = DM->db();
    // Optional, so that the wait cursor can be dropped before a message box opens, on success,
    // refusal and error alike.
    std::optional<HourglassGuard> hourglass;
    try {
        hourglass.emplace();
        // The names are looked up and the entry written under one lock, so
        // that two computers never both take one name; a refusal is said
        // once the lock is let go.
        const EditKey* taken = nullptr;
        {
            // The inner block bounds the transaction's life. When a key is taken, the block is
            // left without a commit and the message comes only afterwards.
            Transaction tx(db);
            db.nameSave(windowTitle());
            if (adding_) {
                // Once a key is found taken the remaining ones are not counted, so the first clash
                // in key order is the one reported.
                for (const EditKey& k : ed.keys)
                    if (!taken && CountByKey(db, config_.table, k.column, keyText(k)) > 0)
                        taken = &k;
                if (!taken)
                    insertEntry(v);
            } else {
                // If the row holds "A1" and the box still says "A1", no count is made; changed to
                // "B2", the table is searched and one existing "B2" is enough to refuse.
                const Row current = list().currentRow();
                // An unchanged key is not counted: it would find itself.
                for (const EditKey& k : ed.keys)
                    if (!taken && keyText(k) != current.text(k.column) &&
                        CountByKey(db, config_.table, k.column, keyText(k)) > 0)
                        taken = &k;
                if (!taken)
                    SaveEntryEdit(list(), v, ed.cascade, ed.keyColumns());
            }
            if (!taken)
                tx.commit();
        }
        hourglass.reset();
        // The dialog stays open with its contents untouched and the focus on the refused key, so
        // only that value needs changing.
        if (taken) {
            (adding_ ? taken->addTaken : taken->editTaken).show(keyText(*taken));
            focusKey(*taken);
            return;
        }
        if (adding_) {
            ed.added.show(name);
            afterAdd(name);
        } else {
            ed.edited.show(name);
            accept();
        }
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the transaction when this runs, so it is not held open
        // while the message waits for an answer. The boxes keep their contents for another try.
        hourglass.reset();
        Msg::exception(e, config_.busyText(name, QStringLiteral("保存")));
    }
}
