#pragma once
// The page setting of a report (paper, orientation, margins), used by the
// preview and the designer. The dialog hands back the setting; the caller
// applies it.
#include "kit/report/reporttemplate.h"
#include "kit/ui/basedialog.h"

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

class ReportPageDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit ReportPageDialog(const PageSetup& page, QWidget* parent = nullptr);
    PageSetup page() const;

private:
    void paperChosen();
    QComboBox* cmbPaper_;
    QDoubleSpinBox *spnWidth_, *spnHeight_;
    QRadioButton *optPortrait_, *optLandscape_;
    QDoubleSpinBox *spnLeft_, *spnTop_, *spnRight_, *spnBottom_;
};
