#pragma once
// A print or an export runs one at a time. Its progress window lets the
// windows behind it paint, and the keys of a window that the window manager
// made active still reach its buttons: without this a second print or export
// would start inside the first, and the two progress windows would take the
// keyboard from each other for ever.
#include <QString>

inline const QString WorkRunningText =
    QStringLiteral("上一项打印或导出还没有完成，请等它完成或点“停止”后再试。");

// Holds the one place while it lives. Taken already, it holds nothing and
// says WorkRunningText.
class OneWork {
public:
    OneWork();
    ~OneWork();
    OneWork(const OneWork&) = delete;
    OneWork& operator=(const OneWork&) = delete;
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

// True while a print or an export runs.
bool WorkRunning();
