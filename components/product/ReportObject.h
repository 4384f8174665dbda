#pragma once
// The report object that the engine hands out for the case it calculated last: it writes the
// listed reports of that case as one PDF, TIF or text file, and counts a report's pages.
// A report list is a list of report specifiers ("3;Basic Illustration", "0" for no report).
// Paths are Windows-style paths (platform/fs).

#include "ReportLayout.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class ReportObject : public QObject {
    Q_OBJECT
    // Why the last save gave false ("C:\Out\P1.pdf: No space left on device"); empty text after
    // one that gave true.
    Q_PROPERTY(QString FailureReason READ FailureReason)

public:
    explicit ReportObject(CalculatedCase calculated);

    // Each gives true when the file was written whole; false, with no file of its own left and an
    // old file at the path unchanged, when it was not: a path that cannot be written, a full disk,
    // an unknown report, a list naming no report.
    Q_INVOKABLE bool SaveMultiToPDFFile(QString& path, QVariant& reports, qint16 mode, QString reserved);
    Q_INVOKABLE bool SaveMultiToTIFFile(QString& path, QVariant& reports, qint16 mode, qint32& resolution,
                                        QString reserved);
    Q_INVOKABLE bool SaveMultiToTxtFile(QString& path, QVariant& reports, qint16 mode);
    // Draws the listed reports on the job running on the device context: the page range (0 for
    // all), the copies, collated or not. Nobody can cancel here, so `cancelled` comes back 0; the
    // status, reserved, to-file, file and printer arguments are the job's own business. A list
    // naming an unknown report or none draws nothing and drops the job, so that it is not
    // delivered. Raises 5 when no job runs on the context.
    Q_INVOKABLE void PrintReportToDC(qint32& hdc, QVariant& reports, qint32& firstPage, qint32& lastPage,
                                     qint32& copies, qint32& collate, qint32& status, qint32& cancelled,
                                     qint32& reserved, qint32& toFile, QString& fileName, QString& printerName);
    // The page count of one report, given by its specifier or its code; 0 for an unknown report.
    Q_INVOKABLE void GetTotalPageCount(QVariant report, qint32& pageCount);

    QString FailureReason() const { return failureReason_; }

private:
    // The pages of the listed reports; nothing for a list that names an unknown report or none.
    std::optional<QList<ReportPage>> pagesFor(const QVariant& reports) const;
    // Writes the listed reports to the path with `write`, keeping why it failed.
    bool save(const QString& path, const QVariant& reports, bool painted,
              const std::function<QString(const QList<ReportPage>&, const QString&)>& write);

    CalculatedCase calculated_;
    QString failureReason_;
};
