#pragma once
// Every message box and question of the program goes through here, so that
// tests can answer questions and record what was shown.
#include <QString>

#include <exception>
#include <functional>

namespace Msg {

enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Yes, No, Cancel };
enum class Buttons { Ok, YesNo, YesNoCancel };

struct Record {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

using Handler = std::function<Answer(const Record&)>;
// Replaces the message boxes (tests); an empty handler puts them back.
void setHandler(Handler handler);

Answer show(const Record& record);

inline void info(const QString& text, const QString& caption = QStringLiteral("提示")) {
    show({text, caption, Icon::Information, Buttons::Ok});
}
inline void warning(const QString& text, const QString& caption = QStringLiteral("提示")) {
    show({text, caption, Icon::Warning, Buttons::Ok});
}
inline void error(const QString& text, const QString& caption = QStringLiteral("错误")) {
    show({text, caption, Icon::Error, Buttons::Ok});
}
// A plain message with no icon.
inline void plain(const QString& text, const QString& caption = QStringLiteral("提示")) {
    show({text, caption, Icon::None, Buttons::Ok});
}
// True on Yes.
inline bool yesNo(const QString& text, const QString& caption = QStringLiteral("提示"),
                  Icon icon = Icon::Question) {
    return show({text, caption, icon, Buttons::YesNo}) == Answer::Yes;
}
inline Answer yesNoCancel(const QString& text, const QString& caption = QStringLiteral("提示"),
                          Icon icon = Icon::Question) {
    return show({text, caption, icon, Buttons::YesNoCancel});
}

// Shows an exception the one way every window does: a refused save with its
// own text, caption and icon; a busy database (another computer saving, or
// reading while a save waited to commit) as a warning under "提示"; a
// database error or any other exception with the error icon under "错误". A
// database error's text never holds its statement.
void exception(const std::exception& e);
// As above, but a busy database says `busyText`: what the action did not
// do and what to do now, in the action's own words (with computers reading
// named in place of one saving, when they held it off).
void exception(const std::exception& e, const QString& busyText);

// Runs `action`; an exception it throws is shown as above (any transaction it
// opened has already rolled back by then). True when it returned normally.
template <class F> bool guard(F&& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        exception(e);
        return false;
    }
}
// guard() for an action whose busy database says `busyText` (BusyTexts).
template <class F> bool guard(const QString& busyText, F&& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        exception(e, busyText);
        return false;
    }
}

} // namespace Msg
