#pragma once
// Quick locate on a name box: leaving the box looks the typed text up
// (pinyin initials or a code) and replaces it by the full name of the first
// match; without a match the text stays as typed. A window attaches one
// per name box, configured by the lookup and the boxes it fills.
#include "masterdata/logic/quicklocate.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

struct QuickLocateConfig {
    LocateKind kind = LocateKind::UnitExact;
    // A QLineEdit or an editable QComboBox (made editable before the attach).
    QWidget* box = nullptr;
    // When set, a text with a single quote is refused with this message
    // (warning icon) before any lookup.
    QString quoteMessage;
    QString quoteCaption;
    // Category boxes that also take the category's rates.
    QPointer<QLineEdit> gdtcBox, sjtcBox, lrtcBox;
};

// The lookup runs whenever the box is left, for as long as the box lives.
// A combo box no longer completes typed text from its items: the lookup
// decides what the text stands for.
void AttachQuickLocate(const QuickLocateConfig& config);
// What leaving the box does; false when the text was refused (the focus is
// then back in the box).
bool RunQuickLocate(const QuickLocateConfig& config);
