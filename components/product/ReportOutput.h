#pragma once
// The outputs of a report layout. Each writes under a temporary name beside the target and
// replaces the target only once the file is whole; on any failure it leaves no file of its own
// and the old target as it was, and gives why (the system's words for a failed write); it gives
// empty text when the file was written.

#include "ReportLayout.h"

#include <QIODevice>
#include <functional>

// PDF with the text kept as text.
QString writePdf(const QList<ReportPage>& pages, const QString& hostPath);
// One multi-page 1-bit TIF, CCITT Group 4, `dpi` dots per inch; one page image in memory at a time.
QString writeTif(const QList<ReportPage>& pages, const QString& hostPath, int dpi);
// The lines in Windows-1252, each ending in CR LF, a form feed between pages.
QString writeText(const QList<ReportPage>& pages, const QString& hostPath);

// Draws the pages on the job running on a device context (platform/print): pages firstPage to
// lastPage (0: the first or the last there is), `copies` times, collated or each page's copies
// together. Raises a run-time error when no job runs on the context or it takes no new page.
void printPages(const QList<ReportPage>& pages, qint32 hdc, int firstPage, int lastPage, int copies, bool collate);

// Runs `write` on the new file's device and commits it whole when `write` gives true.
QString saveWhole(const QString& hostPath, const std::function<bool(QIODevice&)>& write);
