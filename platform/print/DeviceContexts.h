#pragma once
// Device contexts: nonzero 32-bit handles, each naming a printer and, while a job runs on it,
// holding the painter that draws the job's pages.
//
// A job on a folder printer is drawn into a PDF under a temporary name in the printer's folder;
// when it ends, the file becomes "<job name>.pdf" ("<job name>-2.pdf" and so on when that name is
// taken; a file is never replaced; a name too long for the folder is cut short as fileNameFor
// does). A job with an output file is written as PDF into that file
// only. A job on a print-system printer goes to it with one copy: the caller draws the copies. A
// job that fails or is aborted leaves no file.

#include <QPageLayout>
#include <QString>
#include <QtGlobal>

class QPainter;

namespace print {

// A new context for the printer of that device name (exact case); 0 when there is none. The
// caller deletes it with deleteDC.
qint32 createDC(const QString& deviceName);
// The program's own context of the current printer: the same handle for as long as that printer
// stays current; 0 when there is no printer. It cannot be deleted.
qint32 currentPrinterDC();
// Ends what runs on a context made by createDC (an unfinished job is aborted) and forgets it;
// false for an unknown handle or one of the program's own.
bool deleteDC(qint32 hdc);
// Forgets every context, the program's own too, dropping what runs on them as abortJob does.
// Handle numbers keep counting, so that a stale handle never names a new context. For a process
// that changes its printers (each test does).
void deleteAllDCs();
// The device name of a context's printer; empty for an unknown handle.
QString deviceNameOf(qint32 hdc);

// Starts a job on a context: into `outputFile` (a Windows-style path, see platform/fs) when that
// is not empty, else to the context's printer. Gives the job number, 0 when no job started (an
// unknown handle, a job already running on it, a printer or file that cannot be opened).
qint32 startJob(qint32 hdc, const QString& jobName, const QString& outputFile = {});
// The orientation of the Letter pages of the context's next jobs (portrait until set); false, with
// nothing changed, for an unknown handle or while a job runs, whose first page has begun.
bool setOrientation(qint32 hdc, QPageLayout::Orientation orientation);
// The painter of the job running on a context; null when none runs. Its device's logical
// resolution gives the scale, its origin is the paper's corner.
QPainter* painterOf(qint32 hdc);
// Begins a new page of the running job; false when none runs or the device refuses.
bool newPage(qint32 hdc);
// Ends the running job; true when it was delivered whole (the file in place, or the job handed
// to the print system). A job that was not delivered leaves no file.
bool endJob(qint32 hdc);
// Drops the running job and whatever it had written. False when none ran.
bool abortJob(qint32 hdc);
// Why the context's last job did not start or was not delivered: the file and the system's
// reason; empty when it was, or when no file was at fault.
QString jobError(qint32 hdc);

// A job name as a file name in a printer's folder: separators, ':', '*', '?', '"', '<', '>',
// '|' and control characters become '_', and so do a leading '.', every blank of a name of
// blanks only, and a name that is empty, "." or "..", so that no job lands outside its folder
// or as a hidden or blank-looking file.
QString safeJobName(const QString& jobName);

}  // namespace print
