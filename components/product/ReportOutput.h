#pragma once
// The outputs of a report layout. Each writes under a temporary name beside the target and
// replaces the target only once the file is whole; on any failure it leaves no file of its own
// and the old target as it was, and gives false.

#include "ReportLayout.h"

#include <QIODevice>
#include <functional>

// PDF with the text kept as text.
bool writePdf(const QList<ReportPage>& pages, const QString& hostPath);
// One multi-page 1-bit TIF, CCITT Group 4, `dpi` dots per inch; one page image in memory at a time.
bool writeTif(const QList<ReportPage>& pages, const QString& hostPath, int dpi);
// The lines in Windows-1252, each ending in CR LF, a form feed between pages.
bool writeText(const QList<ReportPage>& pages, const QString& hostPath);

// Runs `write` on the new file's device and commits it whole when `write` gives true.
bool saveWhole(const QString& hostPath, const std::function<bool(QIODevice&)>& write);
