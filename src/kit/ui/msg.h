#pragma once
// Every message box and question of the program goes through here, so that
// tests can answer questions and record what was shown.
#include <QString>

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
inline bool yesNo(const QString& text, const QString& caption = QStringLiteral("提示"), Icon icon = Icon::Question) {
    return show({text, caption, icon, Buttons::YesNo}) == Answer::Yes;
}
inline Answer yesNoCancel(const QString& text, const QString& caption = QStringLiteral("提示"),
                          Icon icon = Icon::Question) {
    return show({text, caption, icon, Buttons::YesNoCancel});
}

} // namespace Msg
