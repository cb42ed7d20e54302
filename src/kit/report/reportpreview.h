#pragma once
// The print preview of a prepared report: zoom, page navigation, print
// (with the print dialog), page setup, save and open the prepared pages, find
// a text, export to PDF, close. It works on the caller's Report, which must
// outlive it, until another report is opened in it.
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class Report;
struct ReportProgress;

// The page on the screen, drawn from the report at the chosen zoom.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(Report& report, QWidget* parent = nullptr);
    void setReport(Report& report);
    void setPage(int page);
    // A found text, framed on the page (mm from the paper's corner); empty for none.
    void setHighlight(const QRectF& rectMm);
    QRectF highlight() const { return highlight_; }
    void setZoom(double zoom); // 1.0 = the paper's real size on the screen
    double zoom() const { return zoom_; }
    // The paper at zoom 1, in screen pixels.
    QSizeF paperPixels() const;
    void reload();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The paper within the view, and the highlight's frame, in view pixels.
    QRect paperRect() const;
    QRect highlightRect() const;

    Report* report_;
    int page_ = 0;
    double zoom_ = 1;
    QRectF highlight_;
};

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(Report& report, QWidget* parent = nullptr);
    ~ReportPreview() override;
    Report& report() { return *report_; }
    int currentPage() const { return page_; }
    void showPage(int page);
    // Shows the next page item holding the text of the find box after the
    // one shown last, going round to the first; says so when there is none.
    void findNext();
    // Keeps the prepared pages in a file / shows a file kept so.
    void savePrepared(const QString& path);
    void openPrepared(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyZoom();
    void printReport();
    void pageSetup();
    void savePdf();
    void saveFile();
    void openFile();
    void updateNavigation();

    Report* report_;
    std::unique_ptr<Report> opened_; // a report opened from a file replaces the caller's
    int page_ = 0;
    // The last find: its text and the page and item shown.
    QString found_;
    int foundPage_ = -1;
    int foundItem_ = -1;
    QLineEdit* edtFind_;
    ReportPageView* view_;
    QScrollArea* scroll_;
    QComboBox* cmbZoom_;
    QSpinBox* spnPage_;
    QLabel* lblPages_;
    QToolButton *btnFirst_, *btnPrior_, *btnNext_, *btnLast_;
};

// Device pixels to a pixel of a 96-dpi screen, on the widget's screen at zoom 1.
double ScreenPaintScale(const QWidget& widget);
// Offers in a zoom list (each item's data its zoom; a fit's is negative and
// always offered) only the zooms up to `cap`, past which `what` ("这一页")
// does not paint in about a second. A greyed zoom says why when hovered or
// passed over by Up or Down, and when clicked closes the list and says it in
// a message; the words name the largest zoom offered.
void OfferZooms(QComboBox& zooms, double cap, const QString& what);

// Runs `work` away from the window's thread, which answers meanwhile, with
// a progress window whose 停止 stops it (after 0.4 s: short work shows
// none). False when stopped; what the work throws is thrown here.
bool RunReportWork(QWidget* parent, const QString& title, const QString& label,
                   const std::function<void(ReportProgress&)>& work);
// Prepares the report so, its rows all read first; false when stopped.
bool PrepareReport(Report& report, QWidget* parent = nullptr);

// Prepares the report when needed and shows its preview through OpenModal.
void ShowReportPreview(Report& report, QWidget* parent = nullptr);
