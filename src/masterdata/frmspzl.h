#pragma once
// The goods catalogue: the category tree on the left, the goods of the
// selected category in the grid on the right (the data module's FDQuery8,
// which the goods dialog, the import and the rates window write through),
// and every entry of the catalogue behind its permission. Entries whose
// windows live in later parts of the program stay disabled until those
// windows are registered.
#include <QDialog>

class CategoryTree;
class DataGrid;
class DataSet;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrmspzl : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmspzl(QWidget* parent = nullptr);
    ~Tfrmspzl() override;

    // The catalogue while it is open, for the dialogs that act on its tree
    // or grid; nullptr otherwise.
    static Tfrmspzl* current();

    QTreeWidget* tree() const { return TreeView1; }
    DataGrid* grid() const { return DBGridEh1; }
    DataSet& goods() const;

    void LoadTree();
    void LoadGirdView();

    // The entries, each as the operator runs it.
    void refresh();
    void addGoods();
    void modifyGoods();
    void deleteGoods();
    void searchGoods();
    void addCategory();
    void editCategory();
    void deleteCategory();
    // The selected category when it may be changed; otherwise says why and gives null.
    QTreeWidgetItem* changeableCategory(const QString& emptyMessage, const QString& fixedMessage);
    void viewSerials();
    void setRates();
    void importGoods();
    void exportGoods();
    void printSelected();
    void printAll();
    void designReport();
    void saveTreeWidth();
    void setGridColumns();
    void saveGridLayout();
    void freezeColumns();
    void unfreezeColumns();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLeftPanel();
    void buildRightPanel();
    void layoutLeftPanel();
    void enableRegisteredEntries();
    void categorySelected(QTreeWidgetItem* node);
    void searchCategory(const QString& text);
    void openRegistered(const QString& className);
    bool hasRows() const;
    QString selectedName() const;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edtsearch;
    QTreeWidget* TreeView1;
    QPushButton* Btnaddlb;
    QPushButton* Btndeletelb;
    QPushButton* Btneditlb;
    QSplitter* Splitter2;
    QGroupBox* GroupBox2;
    DataGrid* DBGridEh1;
    QToolButton* TBtnExportFromExcel;
    QToolButton* TBtnTiaoJia;
    QToolButton* TBtnch;
    QAction* setGridAction_;
    QAction* freezeAction_;
    QAction* unfreezeAction_;
    CategoryTree* categories_;
    bool shown_ = false;
    bool loadingTree_ = false;
};
