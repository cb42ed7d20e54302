#pragma once
// Operators and their rights: the permission tree (`Tfrmsetquanxian`), adding
// and deleting operators (`Tfrmsetquanxian_add`) and the signed-in
// operator's change of password (`Tfrmsetquanxian_edit`). The writes live in
// app/logic/operators.
#include "kit/ui/basedialog.h"

#include <QSet>

class DataGrid;
class DataSet;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrmsetquanxian : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmsetquanxian(QWidget* parent = nullptr);
    ~Tfrmsetquanxian() override;
    void LoadPermissions();
    void BitBtn1Click();
    // The rights the tree shows checked.
    QSet<QString> checkedColumns() const;
    QTreeWidgetItem* node(int position) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataGrid* DBGridEh1;
    QTreeWidget* RzCheckTree;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QString loaded_;
    bool shown_ = false;
};

class Tfrmsetquanxian_add : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmsetquanxian_add(QWidget* parent = nullptr);
    ~Tfrmsetquanxian_add() override;
    void AddBtnClick();
    void DeleteBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    DataGrid* DBGridEh1;
    QLineEdit* UserEdt;
    QLineEdit* PassEdt;
    QPushButton* AddBtn;
    QPushButton* DeleteBtn;
    QPushButton* CancelBtn;
};

class Tfrmsetquanxian_edit : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmsetquanxian_edit(QWidget* parent = nullptr);
    void BtnOkClick();

private:
    QLineEdit* EdtName;
    QLineEdit* Edtoldpass;
    QLineEdit* Edtnewpass1;
    QLineEdit* Edtnewpass2;
    QPushButton* BtnOk;
    QPushButton* BitBtn2;
};
