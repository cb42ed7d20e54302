#pragma once
// The print system a test means, whatever this computer has: none at all, or
// one whose scheduler is not running (as on many desktops). Its commands are
// looked up on PATH, which points at a folder of this object's for its life.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <utility>

class StandInPrintSystem {
public:
    enum class Kind { None, SchedulerStopped };
    explicit StandInPrintSystem(Kind kind) : saved_(qgetenv("PATH")) {
        // What the print system's client says with no scheduler to ask: it
        // knows no printer at all.
        if (kind == Kind::SchedulerStopped)
            for (const auto& [name, said] :
                 {std::pair{"lp", "lp: Error - The printer or class does not exist."},
                  std::pair{"lpstat", "lpstat: Invalid destination name in list \"$2\"."}}) {
                QFile f(dir_.filePath(QString::fromLatin1(name)));
                if (f.open(QIODevice::WriteOnly))
                    f.write(QByteArray("#!/bin/sh\necho \"") + said + "\" >&2\nexit 1\n");
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        qputenv("PATH", dir_.path().toLocal8Bit());
    }
    ~StandInPrintSystem() { qputenv("PATH", saved_); }
    StandInPrintSystem(const StandInPrintSystem&) = delete;
    StandInPrintSystem& operator=(const StandInPrintSystem&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};
