/*
 * Finds a report's description by code in a fixed three-entry table, and reads a report code from
 * a report specifier.
 */
#include "ReportCatalog.h"

#include "platform/text/Numbers.h"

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
    // Without a ";" the whole text is parsed, so "0" gives 0.
    return text::int32Of(specifier.section(u';', 0, 0));
}
