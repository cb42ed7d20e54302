#pragma once
// The report designer: opens a template file, shows its bands and memos to
// scale (DesignCanvas) and lets the operator add, move, resize and delete
// memos, edit their text, font, alignment, frame and format, add and remove
// bands, set the page, preview, and save the file. Closing with unsaved
// changes asks whether to save.
#include "kit/report/reporttemplate.h"

#include <QDialog>

class DataSet;
class DesignCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Loads the file; throws ReportError.
    explicit ReportDesigner(const QString& path, QWidget* parent = nullptr);

    // The rows the caller would print: their columns are offered for
    // insertion, and the preview shows them.
    void setDataSet(const DataSet* rows);

    const ReportTemplate& layout() const { return layout_; }
    DesignCanvas* canvas() const { return canvas_; }
    bool isModified() const { return modified_; }
    // Writes the file; false (after the message) when it cannot.
    bool save();
    // Adds a memo to the selected band (else the master band, made when
    // missing) and selects it.
    void addMemo();

    void done(int result) override;

private:
    void loadProperties();
    // A memo the file puts beyond the paper or below its band could be neither
    // seen nor selected: it is moved to the nearest place inside. Returns how many.
    int bringMemosIntoView();
    void setModified(bool modified = true);
    void addBand(BandKind kind);
    void deleteBand();
    void pageSetup();
    void preview();
    void renameMemo();
    void updateBandMenu();
    // The chosen zoom, no larger than the template paints in about a
    // second on this screen; the zooms beyond are greyed.
    void applyZoom();
    // Runs `change` on the selected memo and marks the template changed.
    template <typename F> void changeMemo(F change);

    QString path_;
    ReportTemplate layout_;
    const DataSet* data_ = nullptr;
    bool modified_ = false;
    bool loading_ = false;

    DesignCanvas* canvas_;
    QComboBox* cmbZoom_;
    QToolButton* btnAddBand_;
    QToolButton* btnDeleteMemo_;
    QToolButton* btnDeleteBand_;
    QGroupBox* memoBox_;
    QGroupBox* bandBox_;
    QLineEdit* edtName_;
    QPlainTextEdit* edtText_;
    QComboBox* cmbField_;
    QDoubleSpinBox *spnLeft_, *spnTop_, *spnWidth_, *spnHeight_;
    QComboBox* cmbFont_;
    QDoubleSpinBox* spnFontSize_;
    QCheckBox *chkBold_, *chkItalic_;
    QComboBox *cmbHAlign_, *cmbVAlign_;
    QCheckBox* chkFrame_[4];
    QLineEdit* edtFormat_;
    QCheckBox *chkWrap_, *chkStretch_;
    QLabel* lblBand_;
    QDoubleSpinBox* spnBandHeight_;
    QLabel* lblStatus_;
};
