/*
 * Keeps a process-wide table of device contexts keyed by handle. Each context holds a printer's
 * device name, the orientation for its next job and, while a job runs, that job's painter and
 * paint device. startJob opens a job through openDevice, which gives it a PDF writer over an
 * output file or a folder printer's temporary file, or else a QPrinter. Drawing goes through
 * painterOf and newPage. endJob hands the job to the print system or delivers its PDF file, while
 * abortJob, deleteDC and deleteAllDCs drop it through abandon. Each public function locks the
 * table's one mutex before touching the table, so the helpers in the unnamed namespace expect it
 * held.
 */
#include "platform/print/DeviceContexts.h"

#include "platform/print/FileNames.h"
#include "platform/print/JobFile.h"
#include "platform/print/Printers.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"

#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <limits>
#include <map>
#include <memory>

namespace print {

namespace {

// Letter paper with zero margins in the given orientation. Folder, file and print-system devices
// all use it, so a job's page is 612 x 792 points in portrait and 792 x 612 in landscape, as the
// tests read back.
QPageLayout letter(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::Letter), orientation, QMarginsF());
}

// One running job. Members end in reverse order: the painter before its device, the device
// before the file it writes.
struct Job {
    // Taken from Contexts::lastJob only after openDevice succeeds, and given back by startJob.
    qint32 number = 0;
    std::unique_ptr<QFileDevice> file;    // the PDF being written; null for a print-system job
    std::unique_ptr<QPagedPaintDevice> device;
    QPainter painter;
    // Serves as the PDF title, the print-system document name and the stem of the delivered file's
    // name.
    QString jobName;
    QString printerFolder;                // where a folder printer's file lands; empty otherwise
};

// One handle's entry. A non-null job is what makes startJob and setOrientation refuse the context.
struct Context {
    QString deviceName;
    // Set only by currentPrinterDC; deleteDC refuses such a context.
    bool programOwn = false;
    std::unique_ptr<Job> job;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;   // of the next job's pages
    // Cleared by startJob once its handle and printer checks pass, so it describes only the latest
    // attempt.
    QString jobError;   // why the last job did not start or was not delivered
};

// The state behind every handle. Each function here locks mutex before it uses the other members.
struct Contexts {
    QMutex mutex;
    std::map<qint32, Context> byHandle;
    // Lookup by device name lets currentPrinterDC give the same handle each time. Entries stay
    // after a printer stops being current and go only in deleteAllDCs.
    QHash<QString, qint32> ownByPrinter;   // the program's own context of each printer made current
    // The first add increments before use, so handles start at 0x2001. deleteAllDCs does not reset
    // this counter.
    qint32 lastHandle = 0x2000;
    // Job numbers start at 1 and are shared by all contexts.
    qint32 lastJob = 0;

    // The caller holds mutex.
    qint32 add(const QString& deviceName, bool programOwn)
    {
        // Steps to the next handle not in byHandle. After the largest qint32 it wraps to 1, so a
        // handle is never 0 or negative. For example, with 1 still in use after a wrap, it gives
        // 2.
        do {
            lastHandle = lastHandle == std::numeric_limits<qint32>::max() ? 1 : lastHandle + 1;
        } while (byHandle.contains(lastHandle));
        // A new context starts in portrait, with no job and no error.
        byHandle.emplace(lastHandle, Context {deviceName, programOwn, nullptr, QPageLayout::Portrait, {}});
        return lastHandle;
    }
};

Contexts& contexts()
{
    static Contexts instance;
    return instance;
}

// Null for an unknown handle or for a context with no running job; the caller holds the mutex.
Job* runningJob(qint32 hdc)
{
    const auto context = contexts().byHandle.find(hdc);
    return context == contexts().byHandle.end() ? nullptr : context->second.job.get();
}

// The writer writes into the already open file device.
std::unique_ptr<QPdfWriter> pdfWriter(QFileDevice& file, const QString& title, QPageLayout::Orientation orientation)
{
    auto writer = std::make_unique<QPdfWriter>(&file);
    writer->setPageLayout(letter(orientation));
    writer->setTitle(title);
    return writer;
}

// Opens the job's device: a PDF file, or the print-system printer. False when it cannot be
// opened, with the file and the reason in `error` where a file is at fault.
bool openDevice(Job& job, const Printer& printer, const QString& outputFile, QPageLayout::Orientation orientation, QString* error)
{
    // An output file wins over the printer, even over a folder printer, and the job is written
    // there only.
    if (!outputFile.isEmpty()) {
        QString hostPath;
        try {
            // A path that cannot be mapped throws, and the reason is reported against the
            // Windows-style name as given, such as "Q:\case.prn: ...".
            hostPath = fs::toHostPath(outputFile);
        } catch (const rt::RuntimeError& failure) {
            *error = QStringLiteral("%1: %2").arg(outputFile, failure.description());
            return false;
        }
        // QSaveFile puts its content in place only on commit. A failed or aborted job therefore
        // leaves an earlier file as it was.
        job.file = std::make_unique<QSaveFile>(hostPath);
        // A missing folder fails here, giving for example "<C drive>/Missing/case.prn: No such
        // file or directory".
        if (!job.file->open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("%1: %2").arg(hostPath, job.file->errorString());
            return false;
        }
    } else if (printer.isFolder()) {
        // openJobFile has already filled error when it returns null.
        job.file = openJobFile(printer.folder, error);
        if (!job.file)
            return false;
        job.printerFolder = printer.folder;
    }
    // With neither an output file nor a folder printer, file stays null and the job goes to the
    // print system.
    if (job.file) {
        job.device = pdfWriter(*job.file, job.jobName, orientation);
    } else {
        // Takes one copy because the caller draws the copies itself. Full page puts the painter's
        // origin at the paper's corner.
        auto device = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printer.deviceName), QPrinter::HighResolution);
        device->setCopyCount(1);
        device->setDocName(job.jobName);
        device->setFullPage(true);
        device->setPageLayout(letter(orientation));
        job.device = std::move(device);
    }
    // Begins the painter so that drawing can follow startJob at once. On false, startJob destroys
    // the whole Job.
    return job.painter.begin(job.device.get());
}

// Finishes the file of a PDF job: in place whole, or nothing left and the reason in `error`.
bool deliverFile(Job& job, QString* error)
{
    // Only an output-file job has a QSaveFile, which is committed whole or not at all.
    if (auto* saveFile = dynamic_cast<QSaveFile*>(job.file.get())) {
        if (fs::commitWhole(*saveFile))
            return true;
        *error = QStringLiteral("%1: %2").arg(saveFile->fileName(), saveFile->errorString());
        return false;
    }
    // Any other file is a folder printer's temporary file, named by fileNameFor and numbered when
    // the name is taken. For example, "Case" with Case.pdf and Case-2.pdf present lands as
    // Case-3.pdf.
    return deliverJobFile(*job.file, job.printerFolder, fileNameFor(job.jobName, QStringLiteral("pdf"), job.printerFolder), error);
}

// Drops a job and whatever it wrote: the print system forgets it, a file is never put in place.
void abandon(std::unique_ptr<Job> job)
{
    // Only a print-system job has a QPrinter to abort. A PDF job's file is dropped with the Job at
    // the end of this function, with no commit or delivery.
    if (auto* printer = dynamic_cast<QPrinter*>(job->device.get()))
        printer->abort();
    // Ends the painter while the device still exists; the Job then goes painter first, then
    // device, then file.
    job->painter.end();
}

}  // namespace

// The printer must exist at the moment of the call, with exact case. The lookup runs before the
// lock.
qint32 createDC(const QString& deviceName)
{
    if (!findPrinter(deviceName))
        return 0;
    QMutexLocker lock(&contexts().mutex);
    return contexts().add(deviceName, false);
}

// Gives one handle per device name until deleteAllDCs, so a printer made current again gets its
// old handle back.
qint32 currentPrinterDC()
{
    const QString deviceName = currentPrinterName();
    if (deviceName.isEmpty())
        return 0;
    QMutexLocker lock(&contexts().mutex);
    // value gives 0 for an unseen name, and no handle is 0, so 0 means that one must be made.
    if (const qint32 own = contexts().ownByPrinter.value(deviceName))
        return own;
    const qint32 own = contexts().add(deviceName, true);
    contexts().ownByPrinter.insert(deviceName, own);
    return own;
}

bool deleteDC(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    // The program's own contexts are refused so the handle from currentPrinterDC stays valid.
    if (context == contexts().byHandle.end() || context->second.programOwn)
        return false;
    // A running job is abandoned first, so its file never appears.
    if (context->second.job)
        abandon(std::move(context->second.job));
    contexts().byHandle.erase(context);
    return true;
}

// Unlike deleteDC, it also drops the program's own contexts and their ownByPrinter entries.
// lastHandle and lastJob keep counting.
void deleteAllDCs()
{
    QMutexLocker lock(&contexts().mutex);
    for (auto& [hdc, context] : contexts().byHandle) {
        if (context.job)
            abandon(std::move(context.job));
    }
    contexts().byHandle.clear();
    contexts().ownByPrinter.clear();
}

QString deviceNameOf(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    return context == contexts().byHandle.end() ? QString() : context->second.deviceName;
}

qint32 startJob(qint32 hdc, const QString& jobName, const QString& outputFile)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    // Allows one job at a time per context.
    if (context == contexts().byHandle.end() || context->second.job)
        return 0;
    const std::optional<Printer> printer = findPrinter(context->second.deviceName);
    // A printer that has gone since createDC still takes a job with an output file, because
    // openDevice then never uses the printer.
    if (!printer && outputFile.isEmpty())
        return 0;
    auto job = std::make_unique<Job>();
    job->jobName = jobName;
    context->second.jobError.clear();
    // For a gone printer, a Printer with only the device name is passed, and isFolder is false for
    // it.
    if (!openDevice(*job, printer.value_or(Printer {context->second.deviceName, {}}), outputFile, context->second.orientation,
                    &context->second.jobError))
        return 0;
    // Failed starts take no number.
    job->number = ++contexts().lastJob;
    context->second.job = std::move(job);
    return context->second.job->number;
}

bool setOrientation(qint32 hdc, QPageLayout::Orientation orientation)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    // The running job's page layout was fixed when its device opened, so a new orientation applies
    // from the next startJob.
    if (context == contexts().byHandle.end() || context->second.job)
        return false;
    context->second.orientation = orientation;
    return true;
}

// The pointer is returned after the lock is released. It is valid only until endJob, abortJob,
// deleteDC or deleteAllDCs ends the job.
QPainter* painterOf(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    Job* job = runningJob(hdc);
    return job ? &job->painter : nullptr;
}

bool newPage(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    Job* job = runningJob(hdc);
    // The first page exists once the painter begins, so only later pages need this call.
    return job && job->device->newPage();
}

bool endJob(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    if (context == contexts().byHandle.end() || !context->second.job)
        return false;
    // Taking the job out first frees the context for the next job whatever the outcome.
    const std::unique_ptr<Job> job = std::move(context->second.job);
    const bool drawn = job->painter.end();
    // A print-system job has no file, so its result is only whether the painter ended.
    if (!job->file)
        return drawn;
    // Delivery is skipped when drawing failed, and the undelivered file goes with the Job.
    // jobError keeps the delivery reason, such as "<folder>: File too large".
    return drawn && deliverFile(*job, &context->second.jobError);
}

QString jobError(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    return context == contexts().byHandle.end() ? QString() : context->second.jobError;
}

bool abortJob(qint32 hdc)
{
    QMutexLocker lock(&contexts().mutex);
    const auto context = contexts().byHandle.find(hdc);
    // The context itself stays and takes the next job.
    if (context == contexts().byHandle.end() || !context->second.job)
        return false;
    abandon(std::move(context->second.job));
    return true;
}

}  // namespace print
