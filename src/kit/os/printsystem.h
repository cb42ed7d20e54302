#pragma once
// The print system as direct printing meets it: looking a printer up and
// running its commands (`lpstat`, `lp`). A scheduler that is stopped, not
// gone, takes a connection and never answers, so every wait on it is
// bounded, and what it says (in English) is told in Chinese.
#include "kit/report/reporttemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How long one command of the print system may take before it is given up,
// unless set otherwise: a stand-in print system of the tests sets a bound
// its answers keep however busy the machine is.
inline constexpr int PrintSystemWaitMs = 3000;
int PrintSystemWait();
// 0 puts PrintSystemWaitMs back.
void SetPrintSystemWait(int ms);

// What a finished command of the print system said.
struct PrintCommandResult {
    bool crashed = false;
    int exitCode = 0;
    QString output; // standard output
    QString errors; // standard error
};
// Runs `program` with `args` in the C locale's words, UTF-8 (so its words
// can be read and names and titles come back as they were given) and waits
// for it at most PrintSystemWait(); the command is killed when the program
// that started it ends, however it ends. A command that does not start or
// does not end in time is killed and throws PrintSystemError naming
// `printer` ("无法使用打印机“X”" or "无法使用默认打印机"), or saying what
// could not be done (`undone`, "无法…").
PrintCommandResult RunPrintCommand(const QString& program, const QStringList& args, const QString& printer);
PrintCommandResult RunPrintCommandFor(const QString& program, const QStringList& args, const QString& undone);

// What stood in the print system's way, read from its own words or from
// how its command ended, so that a caller can say what to do about it.
enum class PrintTrouble {
    NotRunning,       // no scheduler to reach
    NotAnswering,     // a scheduler that takes a request and never answers
    NoSuchPrinter,
    NoDefaultPrinter,
    NotAccepting,     // the printer's queue is set to reject jobs
    Forbidden,        // the print system does not permit it
    NotInstalled,     // a command of the print system is missing
    CommandFailed,    // a command that did not start, crashed or failed without words
    Refused,          // any other refusal; its words go to the log
};
// The trouble the print system's own words (in English) name; Refused for
// words it is not known to say. PrintTroubleText says it in Chinese.
PrintTrouble PrintTroubleOf(const QString& said);
QString PrintTroubleText(PrintTrouble trouble);
// What can be done about it, in general words ("请启动打印服务…").
QString PrintTroubleAdvice(PrintTrouble trouble);

// A failure of the print system: its text says what happened and what can
// be done; a caller with better advice of its own (the till) takes
// happened() and adds its own.
class PrintSystemError : public ReportError {
public:
    PrintSystemError(PrintTrouble trouble, const QString& happened, bool jobMayBeQueued = false)
        : ReportError(happened + PrintTroubleAdvice(trouble)), trouble_(trouble), happened_(happened),
          jobMayBeQueued_(jobMayBeQueued) {}
    PrintTrouble trouble() const { return trouble_; }
    const QString& happened() const { return happened_; }
    // A job was being handed over and the print system may have queued it
    // all the same: no answer, its command killed, or an answer that names
    // no job. Only a refusal in words says that it did not.
    bool jobMayBeQueued() const { return jobMayBeQueued_; }

private:
    PrintTrouble trouble_;
    QString happened_;
    bool jobMayBeQueued_;
};

// "打印机“X”", or "默认打印机" for an empty name.
QString PrinterCaption(const QString& printerName);

// Hands a file laid out for printing (PDF) to the print system as one job
// for the named printer (empty: the default one); throws ReportError when
// the job is refused or cannot be handed over (PrintSystemError when the
// print system said why). Direct printing goes through
// it, so a job the printer's queue refuses is seen, not taken for printed.
using PrintJobSubmitter =
    std::function<void(const QString& printerName, const QString& pdfPath, const QString& title)>;
// Replaces the print system (tests); an empty one puts it back.
void SetPrintJobSubmitter(PrintJobSubmitter submitter);
// The one installed; empty when the print system's own is used.
const PrintJobSubmitter& InstalledPrintJobSubmitter();
// The print system's own job submission: the `lp` program at `lp`, whose
// exit status says whether the queue took the job; its reason otherwise.
// `options` go to `lp` as they are (-n 2, -o sides=...). Returns the job's
// id from the answer, empty when it names none.
QString SubmitPrintJobWithLp(const QString& lp, const QString& printerName, const QString& pdfPath,
                             const QString& title, const QStringList& options = {});

// A job handed over held waits in the print system's queue, unprinted,
// until it is released or cancelled: a ticket can wait there for the sale
// it belongs to. Handed over with `lp -H hold`; returns the job's id from
// the answer ("request id is ID (1 file(s))"); throws ReportError as above,
// and when the answer names no job.
QString SubmitHeldPrintJobWithLp(const QString& lp, const QString& printerName, const QString& pdfPath,
                                 const QString& title, const QStringList& options = {});
// Lets a held job print (`lp -i ID -H resume`), or takes it out of the
// queue unprinted (`cancel ID`), with the print system's commands on PATH.
// Empty when done; the print system's refusal, in Chinese, when it answers
// that the job is no longer held (printed, cancelled or gone). Any other
// failure (no scheduler running, a refusal, no answer in time) throws
// ReportError saying why, naming `printerName`, the printer the job was
// handed to (empty: the default one), when it did not answer.
QString ReleasePrintJob(const QString& jobId, const QString& printerName);
QString CancelPrintJob(const QString& jobId, const QString& printerName);

// A job the print system has not finished with (waiting, held, printing).
struct QueuedPrintJob {
    QString id;
    QString title; // as the queue lists it: cut to its first bytes (39 in the long form), padded
};
// Every job of this computer's user that the print system has not finished
// with, on every printer, with its title (`lpq -a -l`, on PATH). Throws
// PrintSystemError, saying that the queues of every printer were not read,
// when the print system does not answer or answers what cannot be read: no
// list is then taken for an empty one.
QList<QueuedPrintJob> ListPrintJobs();
// Reads the answer of `lpq -l`; nullopt when it is not such an answer.
std::optional<QList<QueuedPrintJob>> ReadPrintJobList(const QString& answer);

// Looks the printer up (empty: the default one) before anything is printed
// on it, so that nothing of the print system is waited on later, inside a
// save; throws ReportError saying why it cannot take a job now (that the
// print service is not running where it knows no printer for that reason). Returns the
// printer's name: the default one's where the print system names it, else
// `printerName`. A print system replaced by a job submitter (tests) has
// every printer, unless a look-up is installed too.
QString LookUpPrinter(const QString& printerName);
using PrinterLookup = std::function<void(const QString& printerName)>;
// Replaces the look-up (tests); an empty one puts the print system's back.
void SetPrinterLookup(PrinterLookup lookup);
// The print system's own look-up: the `lpstat` program at `lpstat`; returns
// the printer's name, the default one's when `printerName` is empty.
QString LookUpPrinterWithLpstat(const QString& lpstat, const QString& printerName);

// The printers to choose from, and the default one among them (empty when
// there is none).
struct PrinterChoice {
    QStringList names;
    QString defaultName;
};
// The print system's printers, through `lpstat` where it is installed, so
// that a scheduler that never answers costs a window no more than one
// bounded wait: its printers are then not listed (said in the log), and a
// name can still be typed. Without `lpstat`, the printers the platform lists.
PrinterChoice ListPrinters();
// The same through the `lpstat` program at `lpstat`.
PrinterChoice ListPrintersWithLpstat(const QString& lpstat);
