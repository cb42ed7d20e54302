/*
 * Declares three dialogs built on BaseDialog. Each takes just an optional parent, keeps its boxes
 * and buttons as private pointers, offers its button handlers as public methods and overrides
 * showEvent to act when the window is shown.
 */
#pragma once
// The settings windows of system administration: company information
// (`Tfrmgsxx`), the printed agreements (`Tfrmprinttitleset`) and the
// numbering rules (`Tfrmbianhaoguize_set`). Writes: app/logic/adminsettings.
#include "kit/ui/basedialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class Tfrmgsxx : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmgsxx(QWidget* parent = nullptr);
    void SureBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The pointers have no initialiser here, so the constructor must set each one before a handler
    // or showEvent reads it.
    QLineEdit *Edtgsmc, *Edtfr, *Edtlxdh, *Edtdz;
    QPushButton *SureBtn, *CancelBtn;
};

class Tfrmprinttitleset : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmprinttitleset(QWidget* parent = nullptr);
    void BtnokClick();
    void BtnwxokClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* PageControl1;
    QPlainTextEdit *MeoSellInfo, *MeoRepairInfo;
    QCheckBox *ChkSell, *ChkRepair;
    QPushButton *Btnok, *Btnclose, *Btnwxok, *Btnwxclose;
};

class Tfrmbianhaoguize_set : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmbianhaoguize_set(QWidget* parent = nullptr);
    void BtnSaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Qt calls this for objects the filter is installed on; returning true stops the event before
    // it reaches them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit *Edtspbh_len, *Edtspbh_first, *Edtyggh_len, *Edtyggh_first;
    QCheckBox *Chk_auto_spbh, *Chk_auto_yggh;
    QPushButton *BtnSave, *BtnExit;
};
