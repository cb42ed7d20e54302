#pragma once
// The print system as direct printing meets it: looking a printer up and
// running its commands (`lpstat`, `lp`). A scheduler that is stopped, not
// gone, takes a connection and never answers, so every wait on it is
// bounded, and what it says (in English) is told in Chinese.
#include <QString>
#include <QStringList>

#include <functional>

// How long one command of the print system may take before it is given up.
inline constexpr int PrintSystemWaitMs = 3000;

// What a finished command of the print system said.
struct PrintCommandResult {
    bool crashed = false;
    int exitCode = 0;
    QString output; // standard output
    QString errors; // standard error
};
// Runs `program` with `args` in the C locale (so its words can be read) and
// waits for it at most PrintSystemWaitMs; the command is killed when the
// program that started it ends, however it ends. A command that does not start or
// does not end in time is killed and throws ReportError naming `printer`
// ("打印机“X”" or "默认打印机").
PrintCommandResult RunPrintCommand(const QString& program, const QStringList& args, const QString& printer);

// Why the print system refused, in Chinese, from its own words; a general
// reason when they are none it is known to say.
QString PrintSystemReason(const QString& said);

// "打印机“X”", or "默认打印机" for an empty name.
QString PrinterCaption(const QString& printerName);

// Hands a file laid out for printing (PDF) to the print system as one job
// for the named printer (empty: the default one); throws ReportError when
// the job is refused or cannot be handed over. Direct printing goes through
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

// Looks the printer up (empty: the default one) before anything is printed
// on it, so that nothing of the print system is waited on later, inside a
// save; throws ReportError saying why it cannot take a job now. Returns the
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
