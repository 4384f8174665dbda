/*
 * Implements the engine over two optional states. ImportCase fills `imported_` and drops
 * `calculated_`; CalculateCase projects the import into `calculated_`; GetReportObject builds a
 * report from `calculated_`. Calls must therefore come in that order, and `failureReason_` holds
 * the reason from the last import or calculation.
 */
#include "CApplication.h"

#include "Projection.h"
#include "ReportCatalog.h"
#include "ReportObject.h"

#include "platform/com/Com.h"

void CApplication::OpenEngine(QVariant&, QString, QString, qint32& status)
{
    status = 0;
}

void CApplication::SetOptionEx(qint32, qint32& status)
{
    status = 0;
}

void CApplication::SetOption(qint32) {}

void CApplication::CloseEngine()
{
    imported_.reset();
    calculated_.reset();
}

void CApplication::LookupReports(QVariant& reportCodes, QVariant&, qint32, QVariant& result)
{
    // A string is taken as one code rather than converted to a list.
    const QVariantList codes = reportCodes.canConvert<QVariantList>() && reportCodes.typeId() != QMetaType::QString
        ? reportCodes.toList()
        : QVariantList {reportCodes};
    QVariantList entries;
    for (const QVariant& code : codes) {
        const ReportInfo* report = findReport(code.toInt());
        entries.append(QVariant(QVariantList {
            code.toInt(),
            report ? QString::fromLatin1(report->shortName) : QStringLiteral("UNKNOWN"),
            report ? QString::fromLatin1(report->title) : QStringLiteral("Unknown report"),
        }));
    }
    result = entries;
}

void CApplication::ImportCase(QString& caseText, qint32&, qint32, qint32& failed)
{
    // The old calculation is dropped so that no report can describe an earlier case.
    imported_ = readCase(caseText);
    calculated_.reset();
    failureReason_.clear();
    if (!imported_) {
        failureReason_ = QStringLiteral("the case is not well-formed XML");
    } else if (failureReason_ = productRefusal(imported_->productId); !failureReason_.isEmpty()) {
        // An unknown product discards the import, so a later CalculateCase fails with "no case was
        // imported".
        imported_.reset();
    }
    failed = imported_ ? 0 : 1;
}

void CApplication::CalculateCase(qint32, QVariant, qint32& failed)
{
    calculated_.reset();
    // This reason is preset so it stands when nothing was imported; otherwise project overwrites
    // it, clearing it on success.
    failureReason_ = QStringLiteral("no case was imported");
    if (imported_) {
        if (std::optional<Projection> projection = project(*imported_, failureReason_))
            calculated_ = CalculatedCase {*imported_, std::move(*projection)};
    }
    failed = calculated_ ? 0 : 1;
}

void CApplication::GetReportObject(qint32, QVariant& reportObject, qint32, qint32, qint32&, qint32& failed)
{
    if (!calculated_) {
        failed = 1;
        return;
    }
    // Each call makes a new report object from the case calculated last.
    reportObject = QVariant::fromValue(com::Object(std::make_shared<ReportObject>(*calculated_)));
    failed = 0;
}
