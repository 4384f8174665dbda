/*
 * Turns a caller's report list into codes, lays out those reports from the stored case, and hands
 * the pages to a PDF, TIF or text writer or to a print job. Every save goes through save. It
 * checks the path, then the list, then whether painting is possible, then the write itself. The
 * text of the first failure is kept in failureReason_ for FailureReason, and a success clears it.
 */
#include "ReportObject.h"

#include "ReportCatalog.h"
#include "ReportOutput.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"

#include <QGuiApplication>

namespace {

// A report list as the caller passes it: a list of texts or of variants, or one text.
QStringList specifiersOf(const QVariant& reports)
{
    // A single text counts as one specifier; anything else goes through QVariant's list
    // conversion.
    if (reports.typeId() == QMetaType::QString)
        return {reports.toString()};
    return reports.toStringList();
}

std::optional<QString> hostPathOf(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    try {
        // A conversion error raised as rt::RuntimeError becomes a missing path here, so it never
        // reaches the caller.
        return fs::toHostPath(path);
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

// Fonts and painting need the program's GUI application object.
bool canPaint() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

ReportObject::ReportObject(CalculatedCase calculated) : calculated_(std::move(calculated)) {}

std::optional<QList<ReportPage>> ReportObject::pagesFor(const QVariant& reports) const
{
    QList<qint32> codes;
    for (const QString& specifier : specifiersOf(reports)) {
        const std::optional<qint32> code = codeOfSpecifier(specifier);
        // One unreadable specifier rejects the whole list before any layout.
        if (!code)
            return std::nullopt;
        codes.append(*code);
    }
    return layOutReports(calculated_, codes);
}

bool ReportObject::save(const QString& path, const QVariant& reports, bool painted,
                        const std::function<QString(const QList<ReportPage>&, const QString&)>& write)
{
    const auto target = hostPathOf(path);
    // The pages are laid out even when the path is bad; only the first failing check is recorded.
    const auto pages = pagesFor(reports);
    if (!target)
        failureReason_ = path + QStringLiteral(": not a path of this machine");
    else if (!pages)
        failureReason_ = QStringLiteral("the report list names no report or an unknown one");
    else if (painted && !canPaint())
        failureReason_ = QStringLiteral("no application to paint the reports");
    else if (const QString cause = write(*pages, *target); !cause.isEmpty())
        failureReason_ = path + QStringLiteral(": ") + cause;
    else
        failureReason_.clear();
    return failureReason_.isEmpty();
}

bool ReportObject::SaveMultiToPDFFile(QString& path, QVariant& reports, qint16, QString)
{
    return save(path, reports, true, writePdf);
}

bool ReportObject::SaveMultiToTIFFile(QString& path, QVariant& reports, qint16, qint32& resolution, QString)
{
    // The resolution is captured by value, and writeTif itself refuses values outside its range.
    return save(path, reports, true,
                [resolution](const QList<ReportPage>& pages, const QString& target) { return writeTif(pages, target, resolution); });
}

bool ReportObject::SaveMultiToTxtFile(QString& path, QVariant& reports, qint16)
{
    return save(path, reports, false, writeText);
}

void ReportObject::PrintReportToDC(qint32& hdc, QVariant& reports, qint32& firstPage, qint32& lastPage,
                                   qint32& copies, qint32& collate, qint32&, qint32& cancelled, qint32&, qint32&,
                                   QString&, QString&)
{
    // Set first, so every way out of this call reports no cancellation.
    cancelled = 0;
    const auto pages = pagesFor(reports);
    if (!pages) {
        // Nothing of this case can be printed: only this job fails, as a file output would.
        print::abortJob(hdc);
        return;
    }
    // The list is checked before painting, so a bad list drops the job without raising. Only a
    // valid list with no GUI application raises.
    if (!canPaint())
        rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("no report to print"));
    // Any nonzero collate counts as collated.
    printPages(*pages, hdc, firstPage, lastPage, copies, collate != 0);
}

void ReportObject::GetTotalPageCount(QVariant report, qint32& pageCount)
{
    // A text is read as a specifier. Any other variant goes through toInt, which gives 0 for a
    // value it cannot convert, and so a count of 0.
    const std::optional<qint32> code = report.typeId() == QMetaType::QString ? codeOfSpecifier(report.toString())
                                                                            : std::optional<qint32>(report.toInt());
    pageCount = code ? reportPageCount(calculated_, *code) : 0;
}
