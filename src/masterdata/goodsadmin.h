#pragma once
// The catalogue's administration windows: batch commission rates of a
// category (`Tfrmspzl_tj`), the goods import from a workbook
// (`Tfrmspzl_in_excel`), the shown columns of the goods grid
// (`Tfrmspzlfieldviewset`) and its frozen leading columns
// (`TfrmfrozenCols`). Their writes are in masterdata/logic.
#include "kit/text/sheetcells.h"
#include "kit/ui/basedialog.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class NumberBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class Tfrmspzl_tj : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmspzl_tj(QWidget* parent = nullptr);
    void BtnokClick();

private:
    void reset();
    void categoryChosen(const QString& name);
    void showRates(const QString& category);
    QComboBox *Cmbsplb, *Cmbsplb_xl;
    NumberBox *Edtsjtcl, *Edtlrtcl, *Edtgdtcje;
    QPushButton *Btnok, *Btnclose;
    bool filling_ = false;
};

class Tfrmspzl_in_excel : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmspzl_in_excel(QWidget* parent = nullptr);
    void BitBtn1Click();
    void BtnOpenClick();
    void BtnokClick();

protected:
    // A close asked for while an import runs waits for its end.
    void done(int result) override;

private:
    std::optional<SheetCells> readSheet(const QString& path);
    // Runs one reading or import at a time: every button is off meanwhile,
    // since the window repaints while it works.
    void runAlone(const std::function<void()>& action);
    void importSheet();
    bool running_ = false;
    bool closeAsked_ = false;
    QLineEdit* Edtexcelpath;
    QPushButton *BitBtn1, *Btnok, *BtnOpen, *Btnexit;
    QLabel *Lblhint_1, *Lblcount, *Lblhint;
    QProgressBar* ProgressBar1;
};

class Tfrmspzlfieldviewset : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmspzlfieldviewset(QWidget* parent = nullptr);
    void BitBtn1Click();
    void BitBtn2Click();
    void SureBtnClick();

private:
    QListWidget *ListBox1, *CheckList;
    QPushButton *BitBtn1, *BitBtn2, *SureBtn, *CancelBtn;
};

// How many leading columns of the goods grid stay in place; it serves the
// goods grid while `FrozenColsForSpzl` is set and otherwise only closes.
class TfrmfrozenCols : public BaseDialog {
    Q_OBJECT
public:
    explicit TfrmfrozenCols(QWidget* parent = nullptr);
    void BtnSaveClick();

protected:
    void done(int result) override;

private:
    NumberBox* Edtdjls;
    QPushButton *BtnSave, *BtnExit;
};
