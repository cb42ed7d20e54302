#pragma once
// The print system a test means, whatever this computer has: none at all,
// one whose scheduler is not running (as on many desktops), one whose
// scheduler takes a connection and never answers, or a running one
// with the printer 小票机 (the default) that queues jobs, holds them when
// asked (`lp -H hold`), releases (`lp -i ID -H resume`) and cancels
// (`cancel ID`) them, lists the jobs not finished with (`lpq -a -l`), and
// lists its printers (`lpstat -e`).
// Its commands are looked up on PATH, which points at a
// folder of this object's for its life, and answer as the print system's
// own do, in their words. The running one keeps its queue in that folder: a
// file per job, named by its id and holding its title, under held/ until
// released, under queued/ while the printer is paused, under printed/ once
// it printed and under cancelled/ once cancelled. Its scheduler can be
// stopped and started again, and it can lose its queue: its held and
// waiting jobs are gone and its job numbers start again, as after a lost
// spool or a reinstall. It notes every job it released or cancelled, with
// the job's title and who asked (the STAND_IN_CALLER of the command's
// environment). A scheduler that answers is waited on as long
// as its commands may take on a machine however busy; one that does not
// answer, as long as the program waits on the print system's.
#include "kit/os/printsystem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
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
    explicit StandInPrintSystem(Kind kind, int answerMs = 0)
        : saved_(qgetenv("PATH")), savedWait_(PrintSystemWait()) {
        SetPrintSystemWait(kind == Kind::NotAnswering ? PrintSystemWaitMs : AnsweringWaitMs);
        if (kind == Kind::NotAnswering) {
            for (const char* name : {"lp", "lpstat", "cancel", "lpq"})
                command(name, "PATH=/usr/bin:/bin\nexec sleep 30\n");
        } else if (kind != Kind::None) {
            for (const char* queue : {"held", "queued", "printed", "cancelled", "content"})
                QDir(dir_.path()).mkpath(QString::fromLatin1(queue));
            // Not running: its client knows no printer at all, and reaches
            // no scheduler to change a job.
            if (kind == Kind::SchedulerStopped)
                stop();
            // Its commands' own tools, not the program's PATH.
            const QByteArray spool = "PATH=/usr/bin:/bin\nspool='" + dir_.path().toUtf8() + "'\n" +
                                     R"(number() { n=${1##*-}; echo "${n%@*}"; }
# The files of the jobs since the queue was last lost carry its generation.
gen=$(cat "$spool/gen" 2>/dev/null); suffix=${gen:+@$gen}
# A job is named by its id or by its number alone, as the queue lists it.
resolve() { case "$1" in *-*) echo "$1$suffix";; *) echo "小票机-$1$suffix";; esac; }
# A job released or cancelled: by whom, and whose it was.
acted() { n=$(number "$2"); t=$(head -n 1 "$3"); printf '%s %s %s %s\n' "$1" "$n" "${STAND_IN_CALLER:--}" "$t" >> "$spool/actions"; }
# An answer set for this command (answer()): said before anything is done.
answer=$(cat "$spool/answer-${0##*/}" 2>/dev/null)
case $answer in
  forbidden) echo "${0##*/}: Forbidden" >&2; exit 1;;
  not-responding) echo "${0##*/}: Scheduler not responding." >&2; exit 1;;
  killed) kill -9 $$;;
esac
)";
            const QByteArray wait =
                answerMs > 0 ? "sleep " + QByteArray::number(answerMs / 1000.0) + "\n" : "";
            command("lp", spool + R"(op= job= title= dest= file=
while [ $# -gt 0 ]; do
  case "$1" in
    -H) op="$2"; shift 2;;
    -i) job="$2"; shift 2;;
    -t) title="$2"; shift 2;;
    -d) dest="$2"; shift 2;;
    -*) shift;;
    *) file="$1"; shift;;
  esac
done
if [ -n "$job" ]; then
  job=$(resolve "$job")
  if [ -f "$spool/stopped" ]; then echo "lp: scheduler is not running" >&2; exit 1; fi
  if [ "$op" = resume ] && [ -f "$spool/held/$job" ]; then
    acted release "$job" "$spool/held/$job"; mv "$spool/held/$job" "$spool/printed/$job"; exit 0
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
if [ -f "$spool/rejecting" ]; then echo "lp: Destination \"小票机\" is not accepting jobs." >&2; exit 1; fi
n=$(($(cat "$spool/next" 2>/dev/null || echo 0) + 1))
# Put in place whole, so that a kill mid-write never hands an id out again.
echo "$n" > "$spool/next.$$" && mv -f "$spool/next.$$" "$spool/next"
id="小票机-$n"
if [ "$op" = hold ]; then to=held; elif [ -f "$spool/paused" ]; then to=queued; else to=printed; fi
[ -n "$file" ] && cp "$file" "$spool/content/$id$suffix" 2>/dev/null
# The job is taken whole or not at all: a queue never lists it untitled.
printf '%s\n' "$title" > "$spool/job.$$" && mv -f "$spool/job.$$" "$spool/$to/$id$suffix"
# The scheduler stops once it has queued the job (stopAfterNextHeldJob).
if [ "$op" = hold ] && [ -f "$spool/stop-after-hold" ]; then mv -f "$spool/stop-after-hold" "$spool/stopped"; fi
# Ends without a word once the job is queued, as one killed or given up on would.
if [ "$answer" = killed-after-queueing ]; then kill -9 $$; fi
)" + wait + "echo \"request id is $id (1 file(s))\"\n");
            command("cancel", spool + R"(if [ -f "$spool/stopped" ]; then echo "cancel: scheduler is not running" >&2; exit 1; fi
job=$(resolve "$1"); set -- "$job"
for q in held queued; do
  if [ -f "$spool/$q/$1" ]; then acted cancel "$1" "$spool/$q/$1"; mv "$spool/$q/$1" "$spool/cancelled/$1"; exit 0; fi
done
if [ -f "$spool/printed/$1" ]; then
  echo "cancel: cancel-job failed: Job #$(number "$1") is already completed - can't cancel." >&2; exit 1
fi
if [ -f "$spool/cancelled/$1" ]; then
  echo "cancel: cancel-job failed: Job #$(number "$1") is already canceled - can't cancel." >&2; exit 1
fi
echo "cancel: cancel-job failed: Job #$(number "$1") does not exist." >&2; exit 1
)");
            // Stopped, it knows no printer, not even a default one, as the
            // real one's client says when it reaches no scheduler.
            command("lpstat", spool + R"(if [ -f "$spool/stopped" ]; then
  case "$1" in
    -d) echo "no system default destination"; exit 0;;
    -e) exit 0;;
    -r) echo "scheduler is not running"; exit 0;;
  esac
  echo "lpstat: Invalid destination name in list \"$2\"." >&2; exit 1
fi
case "$1" in
  -r) echo "scheduler is running";;
  -d) echo 'system default destination: 小票机';;
  -e) echo 小票机;;
  -a) if [ "$2" != 小票机 ]; then echo "lpstat: Invalid destination name in list \"$2\"." >&2; exit 1
      elif [ -f "$spool/rejecting" ]; then printf '%s not accepting requests since Sun 13 Dec 2026 -\n\tRejecting Jobs\n' "$2"
      else echo "$2 accepting requests since Sun 13 Dec 2026"; fi;;
esac
)");
            // The jobs not finished with, held or waiting, in the long form
            // of the real one: the title cut to 39 bytes, or to the bytes
            // set (listTitlesCutAt).
            command("lpq", spool + R"(if [ -f "$spool/stopped" ]; then echo "lpq: Unable to connect to server." >&2; exit 1; fi
i=0; cut=$(cat "$spool/cut" 2>/dev/null || echo 39)
for q in held queued; do
  for f in "$spool/$q"/*; do [ -f "$f" ] && echo "$(number "${f##*/}") $f"; done
done | sort -n | while read -r n f; do
  i=$((i + 1))
  case $i in 1) rank=1st;; 2) rank=2nd;; 3) rank=3rd;; *) rank=${i}th;; esac
  user=$(id -un); title=$(head -n 1 "$f")
  printf '\n%s: %-33.33s [job %d localhost]\n' "$user" "$rank" "$n"
  printf "        %-$cut.${cut}s %d bytes\n" "$title" 1024
  echo listed > "$spool/listed"
done
[ -f "$spool/listed" ] && rm -f "$spool/listed" || echo "no entries"
)");
        }
        qputenv("PATH", dir_.path().toLocal8Bit());
    }
    ~StandInPrintSystem() {
        qputenv("PATH", saved_);
        SetPrintSystemWait(savedWait_);
    }
    // How long the program waits on a stand-in that answers.
    static constexpr int AnsweringWaitMs = 120000;
    StandInPrintSystem(const StandInPrintSystem&) = delete;
    StandInPrintSystem& operator=(const StandInPrintSystem&) = delete;

    // The titles of the jobs held, waiting on the paused printer, printed
    // and cancelled.
    QStringList held() const { return titles("held"); }
    QStringList queued() const { return titles("queued"); }
    QStringList printed() const { return titles("printed"); }
    QStringList cancelled() const { return titles("cancelled"); }
    // What the file of each printed job held, by the job's id.
    QMap<QString, QString> printedContents() const { return contents("printed"); }

    // The running one's scheduler stops (every command then fails, saying
    // so) and starts again; or it stops just after it has queued the next
    // job handed over held, before `lp` answers.
    void stop() { flag("stopped", true); }
    void start() {
        flag("stopped", false);
        flag("stop-after-hold", false);
    }
    void stopAfterNextHeldJob() { flag("stop-after-hold", true); }
    // The queue is lost: its held and waiting jobs are gone (lost() lists
    // them), and the next job takes number 1 again.
    void loseQueue() {
        QDir d(dir_.path());
        d.mkpath(QStringLiteral("lost"));
        for (const char* queue : {"held", "queued"})
            for (const QString& job : QDir(d.filePath(QString::fromLatin1(queue))).entryList(QDir::Files))
                d.rename(QString::fromLatin1(queue) + u'/' + job, QStringLiteral("lost/") + job);
        QFile::remove(d.filePath(QStringLiteral("next")));
        QFile gen(d.filePath(QStringLiteral("gen")));
        const int lost = gen.open(QIODevice::ReadOnly) ? gen.readAll().trimmed().toInt() : 0;
        gen.close();
        if (gen.open(QIODevice::WriteOnly | QIODevice::Truncate))
            gen.write(QByteArray::number(lost + 1));
    }
    QStringList lost() const { return titles("lost"); }
    QMap<QString, QString> lostContents() const { return contents("lost"); }
    // Its list shows only the first `bytes` bytes of a title.
    void listTitlesCutAt(int bytes) {
        QFile f(dir_.filePath(QStringLiteral("cut")));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(bytes));
    }
    // Each job released or cancelled since it started: what was done, the
    // job's number, who asked (STAND_IN_CALLER, "-" when unset) and its title.
    struct Action {
        QString what, job, caller, title;
    };
    QList<Action> actions() const {
        QList<Action> out;
        QFile f(dir_.filePath(QStringLiteral("actions")));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const QStringList p = QString::fromUtf8(line).split(u' '); p.size() >= 4)
                    out.append({p[0], p[1], p[2], p.mid(3).join(u' ')});
        return out;
    }
    bool isStopped() const { return QFile::exists(dir_.filePath(QStringLiteral("stopped"))); }
    // Jobs not held wait in the queue while the printer is paused.
    void pause() { flag("paused", true); }
    // The printer's queue is set to reject jobs.
    void reject() { flag("rejecting", true); }
    // How one of its commands ("lp", "lpstat", "cancel", "lpq") answers from
    // now on, before it does anything: as it should, refusing as not
    // permitted, saying that the scheduler does not respond, or killed; or
    // `lp` killed once it has queued the job (the program then knows no
    // more than when it gave up waiting on an answer).
    enum class Answer { Normally, Forbidden, NotResponding, Killed, KilledAfterQueueing };
    void answer(const char* command, Answer a) {
        const QString file = dir_.filePath(QStringLiteral("answer-") + QString::fromLatin1(command));
        QFile::remove(file);
        static const char* const words[] = {"", "forbidden", "not-responding", "killed",
                                            "killed-after-queueing"};
        if (a == Answer::Normally)
            return;
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(words[int(a)]);
    }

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
    QMap<QString, QString> contents(const char* queue) const {
        QMap<QString, QString> out;
        const QDir d(dir_.filePath(QString::fromLatin1(queue)));
        for (const QString& job : d.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir_.filePath(QStringLiteral("content/") + job));
            out.insert(job, f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        }
        return out;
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
    int savedWait_;
};
