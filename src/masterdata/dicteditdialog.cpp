#include "masterdata/dicteditdialog.h"

#include "app/logic/dm.h"
#include "app/logic/pinyin.h"
#include "kit/text/countsubstr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <optional>

DictEditDialog::DictEditDialog(const DictionaryConfig& config, QWidget* parent)
    : BaseDialog(parent), config_(config) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* form = new QGridLayout;
    int row = 0;
    for (const EditField& f : config_.editor.fields) {
        QWidget* w;
        if (f.kind == EditField::Kind::Combo) {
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
        auto* label = new QLabel(f.label, this);
        label->setBuddy(w);
        form->addWidget(label, row, 0, Qt::AlignRight);
        form->addWidget(w, row, 1);
        boxes_.insert(f.column, w);
        ++row;
    }
    if (auto* source = qobject_cast<QLineEdit*>(box(config_.editor.pinyinSource))) {
        // Any change of the name, typed or set, proposes its initials.
        connect(source, &QLineEdit::textChanged, this, [this](const QString& text) {
            setBoxText(config_.editor.pinyinTarget, pinyinShortCode(text));
        });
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
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DataSet& DictEditDialog::list() const {
    return *DM->FDQuery8;
}

QString DictEditDialog::boxText(const QString& column) const {
    QWidget* w = box(column);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

void DictEditDialog::setBoxText(const QString& column, const QString& text) {
    QWidget* w = box(column);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
}

void DictEditDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (event->spontaneous())
        return;
    adding_ = *config_.addMode;
    setWindowTitle(adding_ ? config_.editor.addCaption : config_.editor.editCaption);
    if (!adding_ && list().current() >= 0) {
        const Row& current = list().currentRow();
        for (const EditField& f : config_.editor.fields)
            setBoxText(f.column, current.text(f.column));
    }
    if (!config_.editor.fields.isEmpty())
        box(config_.editor.fields.first().column)->setFocus();
}

FieldValues DictEditDialog::values() const {
    FieldValues v;
    for (const EditField& f : config_.editor.fields)
        v.append({f.column, boxText(f.column).trimmed()});
    return v;
}

void DictEditDialog::clearAfterAdd() {
    for (const EditField& f : config_.editor.fields)
        setBoxText(f.column, QString());
    if (!config_.editor.keys.isEmpty())
        focusKey(config_.editor.keys.first());
}

void DictEditDialog::focusKey(const EditKey& key) {
    if (QWidget* w = box(key.column))
        w->setFocus();
}

void DictEditDialog::save() {
    const FieldValues v = values();
    const EditorConfig& ed = config_.editor;
    auto keyText = [&](const EditKey& k) { return FieldValue(v, k.column).toString(); };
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
    const QString name = ed.keys.isEmpty() ? QString() : keyText(ed.keys.first());
    Db& db = list().db();
    std::optional<HourglassGuard> hourglass;
    try {
        hourglass.emplace();
        if (adding_) {
            for (const EditKey& k : ed.keys) {
                if (CountByKey(db, config_.table, k.column, keyText(k)) > 0) {
                    hourglass.reset();
                    k.addTaken.show(keyText(k));
                    focusKey(k);
                    return;
                }
            }
            AppendEntry(list(), v);
            hourglass.reset();
            ed.added.show(name);
            clearAfterAdd();
        } else {
            const Row current = list().currentRow();
            // An unchanged key is not counted: it would find itself.
            for (const EditKey& k : ed.keys) {
                if (keyText(k) != current.text(k.column) &&
                    CountByKey(db, config_.table, k.column, keyText(k)) > 0) {
                    hourglass.reset();
                    k.editTaken.show(keyText(k));
                    focusKey(k);
                    return;
                }
            }
            SaveEntryEdit(list(), v, ed.cascade);
            hourglass.reset();
            ed.edited.show(name);
            accept();
        }
    } catch (const std::exception& e) {
        hourglass.reset();
        Msg::error(QString::fromUtf8(e.what()));
    }
}
