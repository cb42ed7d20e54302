#include "masterdata/quicklocate.h"

#include "app/logic/dm.h"
#include "kit/text/countsubstr.h"
#include "kit/ui/msg.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>

namespace {

QString boxText(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit->text();
    return {};
}

void setBoxText(QWidget* box, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setEditText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
}

// An editable combo box completes typed text from its items (and matches
// them without regard to case when left), so "B" would already read "Box"
// before the lookup could find the unit whose short code is B. The lookup
// alone decides what the typed text stands for.
void stopCompletion(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->isEditable())
        combo->setCompleter(nullptr);
}

class QuickLocateFilter : public QObject {
public:
    QuickLocateFilter(const QuickLocateConfig& config) : QObject(config.box), config_(config) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == config_.box && event->type() == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening the drop-down list or switching windows is not leaving.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                config_.box->window()->isVisible())
                RunQuickLocate(config_);
        }
        return false;
    }

private:
    QuickLocateConfig config_;
};

} // namespace

void AttachQuickLocate(const QuickLocateConfig& config) {
    stopCompletion(config.box);
    config.box->installEventFilter(new QuickLocateFilter(config));
}

bool RunQuickLocate(const QuickLocateConfig& config) {
    const QString t = boxText(config.box).trimmed();
    if (t.isEmpty())
        return true;
    if (!config.quoteMessage.isEmpty() && CountSubStr(t, QStringLiteral("'")) > 0) {
        Msg::warning(config.quoteMessage, config.quoteCaption);
        config.box->setFocus();
        return false;
    }
    try {
        auto match = QuickLocateByPinyin(DM->db(), config.kind, t);
        if (!match)
            return true;
        setBoxText(config.box, match->name);
        if (match->rates) {
            if (config.gdtcBox)
                config.gdtcBox->setText(match->rates->gdtc.toString());
            if (config.sjtcBox)
                config.sjtcBox->setText(match->rates->sjtc.toString());
            if (config.lrtcBox)
                config.lrtcBox->setText(match->rates->lrtc.toString());
        }
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
    return true;
}
