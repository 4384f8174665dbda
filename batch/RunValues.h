#pragma once
// What the run and its cases both read from the configuration: the input types and the "yes"
// of a switch.

#include "platform/text/VbString.h"

#include <QString>

namespace RunValues {

inline constexpr qint32 TaggedCaseData = 1;       // case documents, plain or scrambled
inline constexpr qint32 IllustrationRecords = 2;  // "[Illustration]" sections
inline constexpr qint32 FixedRecords = 3;         // fixed-length records, with the ASCII template

// A switch is on when its text, upper-cased, is exactly "YES" (so "yes" is, "YES " is not).
inline bool isYes(const QString& text)
{
    return text::toUpper(text) == QLatin1String("YES");
}

}  // namespace RunValues
