#include "masterdata/dictsearchdialog.h"

#include "app/logic/dm.h"
#include "app/logic/settings.h"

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

DictSearchDialog::DictSearchDialog(const DictionaryConfig& config, QWidget* parent)
    : BaseDialog(parent), config_(config) {
    setWindowTitle(config_.search.caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form_ = new QGridLayout;
    for (const SearchField& f : config_.search.fields) {
        if (f.kind == SearchField::Kind::DateRange) {
            auto* check = new QCheckBox(f.label, this);
            check->setObjectName(f.name);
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
            h->addWidget(new QLabel(QStringLiteral("~"), range));
            h->addWidget(to);
            int row = form_->rowCount();
            form_->addWidget(check, row, 0, Qt::AlignRight);
            form_->addWidget(range, row, 1);
            inputs_.append(check);
            continue;
        }
        QWidget* w;
        if (!f.items.isEmpty()) {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            c->addItems(f.items);
            c->setCurrentIndex(-1);
            w = c;
        } else {
            w = new QLineEdit(this);
        }
        w->setObjectName(f.name);
        w->setMinimumWidth(180);
        addRow(f.label, w);
        inputs_.append(w);
    }

    fuzzy_ = new QRadioButton(QStringLiteral("模糊查询"), this);
    fuzzy_->setObjectName(QStringLiteral("Opt1"));
    exact_ = new QRadioButton(QStringLiteral("精确查询"), this);
    exact_->setObjectName(QStringLiteral("Opt2"));
    fuzzy_->setChecked(true);
    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("查询方式："), this));
    modes->addWidget(fuzzy_);
    modes->addWidget(exact_);
    modes->addStretch();

    auto* ok = new QPushButton(QStringLiteral("查询(&S)"), this);
    ok->setObjectName(config_.search.buttonName);
    searchButton_ = ok;
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    connect(ok, &QPushButton::clicked, this, &DictSearchDialog::search);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addLayout(modes);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DictSearchDialog::addRow(const QString& label, QWidget* control) {
    auto* l = new QLabel(label, this);
    l->setBuddy(control);
    int row = form_->rowCount();
    form_->addWidget(l, row, 0, Qt::AlignRight);
    form_->addWidget(control, row, 1);
}

void DictSearchDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    searchButton_->setDefault(true);
    if (event->spontaneous())
        return;
    try {
        HourglassGuard hourglass;
        // The settings say which mode an operator usually wants.
        bool exact = ReadBaseSetBool(DM->db(), u"searchdefault");
        (exact ? exact_ : fuzzy_)->setChecked(true);
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
}

void DictSearchDialog::keyPressEvent(QKeyEvent* event) {
    // 查询 is the default button: Enter searches from any box, check box or
    // radio; only another push button takes Enter for itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* pressed = qobject_cast<QPushButton*>(focusWidget());
        (pressed ? pressed : searchButton_)->click();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

MatchMode DictSearchDialog::mode() const {
    return exact_->isChecked() ? MatchMode::Exact : MatchMode::Fuzzy;
}

bool DictSearchDialog::addCriteria(SearchWhereBuilder&) {
    return true;
}

void DictSearchDialog::search() {
    SearchWhereBuilder builder(mode());
    for (int i = 0; i < config_.search.fields.size(); ++i) {
        const SearchField& f = config_.search.fields[i];
        QWidget* w = inputs_[i];
        if (f.kind == SearchField::Kind::DateRange) {
            if (static_cast<QCheckBox*>(w)->isChecked())
                builder.dateRange(f.column, findChild<QDateEdit*>(f.fromName)->date(),
                                  findChild<QDateEdit*>(f.toName)->date());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            builder.text(f.column, c->currentText());
        } else {
            builder.text(f.column, static_cast<QLineEdit*>(w)->text());
        }
    }
    if (!addCriteria(builder))
        return;
    const SearchCondition condition = builder.result();
    SetSearchWhere(condition);
    DataSet& list = *DM->FDQuery8;
    try {
        HourglassGuard hourglass;
        list.close();
        list.setTable(config_.table);
        list.open(FilteredQuery(config_.select, condition.where, {}, config_.order), condition.params);
    } catch (const std::exception& e) {
        // The list stays closed, and so empty, until it is refreshed.
        Msg::error(QString::fromUtf8(e.what()));
    }
    accept();
}
