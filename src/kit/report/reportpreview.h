#pragma once
// The print preview of a prepared report: zoom, page navigation, print
// (with the print dialog), page setup, save as PDF, close. It works on the
// caller's Report, which must outlive it.
#include <QDialog>
#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class Report;

// The page on the screen, drawn from the report at the chosen zoom.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(Report& report, QWidget* parent = nullptr);
    void setPage(int page);
    void setZoom(double zoom); // 1.0 = the paper's real size on the screen
    double zoom() const { return zoom_; }
    // The paper at zoom 1, in screen pixels.
    QSizeF paperPixels() const;
    void reload();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Report& report_;
    int page_ = 0;
    double zoom_ = 1;
    QImage cache_;
};

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(Report& report, QWidget* parent = nullptr);
    Report& report() { return report_; }
    int currentPage() const { return page_; }
    void showPage(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyZoom();
    void printReport();
    void pageSetup();
    void savePdf();
    void updateNavigation();

    Report& report_;
    int page_ = 0;
    ReportPageView* view_;
    QScrollArea* scroll_;
    QComboBox* cmbZoom_;
    QSpinBox* spnPage_;
    QLabel* lblPages_;
    QToolButton *btnFirst_, *btnPrior_, *btnNext_, *btnLast_;
};

// Prepares the report when needed and shows its preview through OpenModal.
void ShowReportPreview(Report& report, QWidget* parent = nullptr);
