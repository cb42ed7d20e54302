#pragma once
// The goods picker of the purchase receipt: goods items found by the search
// boxes (FDQuery8) above, the lines staged for the receipt (`templssp`,
// FDQy_Temp) below. Confirmed, the staged lines become draft lines of the
// receipt whose number is CgrkPickBillNo, in one transaction.
#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

class Tfrmrksp_select : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmrksp_select(QWidget* parent = nullptr);

    void search();
    void clearConditions();
    void showAll();
    void pickGoodsLine();
    void editStagedLine();
    void deleteStagedLine();
    void deleteAllStaged();
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openStaged();
    bool hasStaged() const;
    // Whether the close may go on.
    bool closeQuery();
    bool copyStagedLines();

    QComboBox* Cmbsplb;
    QLineEdit* Edtspbh;
    QLineEdit* Edtspmc;
    QLineEdit* Edtpeijian;
    QLineEdit* Edtpyjm;
    QLineEdit* Edtcd;
    QPushButton* Btnsearch;
    QPushButton* Btnclear;
    QPushButton* Btnok;
    QPushButton* Btnclose;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    bool shown_ = false;
    bool closed_ = false;
};
