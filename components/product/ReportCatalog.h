#pragma once
// The reports the engine knows, by code.

#include <QString>
#include <optional>

struct ReportInfo {
    qint32 code;
    const char* shortName;
    const char* title;
};

// The report of that code, or null.
const ReportInfo* findReport(qint32 code);

// The code of a report specifier ("3;Basic Illustration", or "0"): the whole number before the
// first ";"; nothing when there is none.
std::optional<qint32> codeOfSpecifier(const QString& specifier);
