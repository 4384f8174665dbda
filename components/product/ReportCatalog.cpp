#include "ReportCatalog.h"

namespace {

constexpr ReportInfo reports[] = {
    {3, "BASIC", "Basic Illustration"},
    {5, "SUMMARY", "Policy Summary"},
    {7, "PREMIUMS", "Premium Schedule"},
};

}  // namespace

const ReportInfo* findReport(qint32 code)
{
    for (const ReportInfo& report : reports) {
        if (report.code == code)
            return &report;
    }
    return nullptr;
}

std::optional<qint32> codeOfSpecifier(const QString& specifier)
{
    bool ok = false;
    const qint32 code = specifier.section(u';', 0, 0).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return code;
}
