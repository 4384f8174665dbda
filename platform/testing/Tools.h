#pragma once
// For tests: outside tools that check what the system wrote.

#include <QString>
#include <QStringList>

namespace testing_support {

// A program's standard output (bounded wait); empty when it did not end well.
QString runTool(const QString& program, const QStringList& arguments);
// The page count of a PDF file as pdfinfo reads it; -1 when it cannot be read.
int pdfPageCount(const QString& hostPath);
// The size of a PDF file's first page in points as pdfinfo reads it ("612 x 792"); empty when it
// cannot be read.
QString pdfPageSize(const QString& hostPath);
// The text of a PDF file as pdftotext reads it, pages ending in a form feed; empty when it cannot
// be read.
QString pdfText(const QString& hostPath);

}  // namespace testing_support
