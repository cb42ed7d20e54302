#pragma once
// The print system a test means, whatever this computer has: none at all,
// one whose scheduler is not running (as on many desktops), one whose
// scheduler takes a connection and never answers, or a running one
// with the printer 小票机 (the default) that queues jobs, holds them when
// asked (`lp -H hold`), releases (`lp -i ID -H resume`) and cancels
// (`cancel ID`) them. Its commands are looked up on PATH, which points at a
// folder of this object's for its life, and answer as the print system's
// own do, in their words. The running one keeps its queue in that folder: a
// file per job, named by its id and holding its title, under held/ until
// released, under queued/ while the printer is paused, under printed/ once
// it printed and under cancelled/ once cancelled. Its scheduler can be
// stopped and started again.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <utility>

class StandInPrintSystem {
public:
    enum class Kind { None, SchedulerStopped, NotAnswering, Running };
    // `answerMs`: how long the running one's `lp` takes to answer after it
    // has queued a job.
    explicit StandInPrintSystem(Kind kind, int answerMs = 0) : saved_(qgetenv("PATH")) {
        if (kind == Kind::NotAnswering) {
            for (const char* name : {"lp", "lpstat", "cancel"})
                command(name, "PATH=/usr/bin:/bin\nexec sleep 30\n");
        } else if (kind != Kind::None) {
            for (const char* queue : {"held", "queued", "printed", "cancelled"})
                QDir(dir_.path()).mkpath(QString::fromLatin1(queue));
            // Not running: its client knows no printer at all, and reaches
            // no scheduler to change a job.
            if (kind == Kind::SchedulerStopped)
                stop();
            // Its commands' own tools, not the program's PATH.
            const QByteArray spool = "PATH=/usr/bin:/bin\nspool='" + dir_.path().toUtf8() + "'\n" +
                                     R"(number() { echo "${1##*-}"; }
)";
            const QByteArray wait =
                answerMs > 0 ? "sleep " + QByteArray::number(answerMs / 1000.0) + "\n" : "";
            command("lp", spool + R"(op= job= title= dest=
while [ $# -gt 0 ]; do
  case "$1" in
    -H) op="$2"; shift 2;;
    -i) job="$2"; shift 2;;
    -t) title="$2"; shift 2;;
    -d) dest="$2"; shift 2;;
    *) shift;;
  esac
done
if [ -n "$job" ]; then
  if [ -f "$spool/stopped" ]; then echo "lp: scheduler is not running" >&2; exit 1; fi
  if [ "$op" = resume ] && [ -f "$spool/held/$job" ]; then
    mv "$spool/held/$job" "$spool/printed/$job"; exit 0
  fi
  if [ -f "$spool/printed/$job" ] || [ -f "$spool/cancelled/$job" ]; then
    echo "lp: Job #$(number "$job") is finished and cannot be altered." >&2; exit 1
  fi
  echo "lp: Job #$(number "$job") does not exist." >&2; exit 1
fi
if [ -f "$spool/stopped" ]; then echo "lp: Error - The printer or class does not exist." >&2; exit 1; fi
if [ -n "$dest" ] && [ "$dest" != 小票机 ]; then
  echo "lp: The printer or class does not exist." >&2; exit 1
fi
n=$(($(cat "$spool/next" 2>/dev/null || echo 0) + 1))
# Put in place whole, so that a kill mid-write never hands an id out again.
echo "$n" > "$spool/next.$$" && mv -f "$spool/next.$$" "$spool/next"
id="小票机-$n"
if [ "$op" = hold ]; then to=held; elif [ -f "$spool/paused" ]; then to=queued; else to=printed; fi
printf '%s\n' "$title" > "$spool/$to/$id"
# The scheduler stops once it has queued the job (stopAfterNextHeldJob).
if [ "$op" = hold ] && [ -f "$spool/stop-after-hold" ]; then mv -f "$spool/stop-after-hold" "$spool/stopped"; fi
)" + wait + "echo \"request id is $id (1 file(s))\"\n");
            command("cancel", spool + R"(if [ -f "$spool/stopped" ]; then echo "cancel: scheduler is not running" >&2; exit 1; fi
for q in held queued; do
  if [ -f "$spool/$q/$1" ]; then mv "$spool/$q/$1" "$spool/cancelled/$1"; exit 0; fi
done
if [ -f "$spool/printed/$1" ]; then
  echo "cancel: cancel-job failed: Job #$(number "$1") is already completed - can't cancel." >&2; exit 1
fi
if [ -f "$spool/cancelled/$1" ]; then
  echo "cancel: cancel-job failed: Job #$(number "$1") is already canceled - can't cancel." >&2; exit 1
fi
echo "cancel: cancel-job failed: Job #$(number "$1") does not exist." >&2; exit 1
)");
            command("lpstat", spool + R"(if [ -f "$spool/stopped" ]; then
  echo "lpstat: Invalid destination name in list \"$2\"." >&2; exit 1
fi
case "$1" in
  -d) echo 'system default destination: 小票机';;
  -a) if [ "$2" = 小票机 ]; then echo "$2 accepting requests since Sun 13 Dec 2026"
      else echo "lpstat: Invalid destination name in list \"$2\"." >&2; exit 1; fi;;
esac
)");
        }
        qputenv("PATH", dir_.path().toLocal8Bit());
    }
    ~StandInPrintSystem() { qputenv("PATH", saved_); }
    StandInPrintSystem(const StandInPrintSystem&) = delete;
    StandInPrintSystem& operator=(const StandInPrintSystem&) = delete;

    // The titles of the jobs held, waiting on the paused printer, printed
    // and cancelled.
    QStringList held() const { return titles("held"); }
    QStringList queued() const { return titles("queued"); }
    QStringList printed() const { return titles("printed"); }
    QStringList cancelled() const { return titles("cancelled"); }

    // The running one's scheduler stops (every command then fails, saying
    // so) and starts again; or it stops just after it has queued the next
    // job handed over held, before `lp` answers.
    void stop() { flag("stopped", true); }
    void start() {
        flag("stopped", false);
        flag("stop-after-hold", false);
    }
    void stopAfterNextHeldJob() { flag("stop-after-hold", true); }
    bool isStopped() const { return QFile::exists(dir_.filePath(QStringLiteral("stopped"))); }
    // Jobs not held wait in the queue while the printer is paused.
    void pause() { flag("paused", true); }

private:
    void flag(const char* name, bool on) {
        QFile f(dir_.filePath(QString::fromLatin1(name)));
        if (on)
            f.open(QIODevice::WriteOnly);
        else
            f.remove();
    }
    void command(const char* name, const QByteArray& script) {
        QFile f(dir_.filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList titles(const char* queue) const {
        QStringList out;
        const QDir d(dir_.filePath(QString::fromLatin1(queue)));
        for (const QString& job : d.entryList(QDir::Files, QDir::Name)) {
            QFile f(d.filePath(job));
            if (f.open(QIODevice::ReadOnly))
                out << QString::fromUtf8(f.readAll()).trimmed();
        }
        return out;
    }

    QTemporaryDir dir_;
    QByteArray saved_;
};
