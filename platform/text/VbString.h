#pragma once
// The small string helpers that the system's routines lean on, with the semantics of the
// language they were first written in: positions and lengths count UTF-16 units, "blank" means
// the space character only, and case rules never change a text's length.

#include <QString>
#include <QStringView>

namespace text {

// Case-insensitive comparison and casing, one UTF-16 unit for one (no expansions such as ß→SS).
bool equalsNoCase(QStringView a, QStringView b);
int compareNoCase(QStringView a, QStringView b);  // <0, 0, >0
QString toUpper(QStringView s);
QString toLower(QStringView s);
// Position (0-based) of needle in haystack ignoring case, from `from`; -1 when absent.
qsizetype indexOfNoCase(QStringView haystack, QStringView needle, qsizetype from = 0);

// Trim, LTrim, RTrim: remove leading and/or trailing spaces (U+0020 only).
QString trimBlanks(QStringView s);
QString trimLeadingBlanks(QStringView s);
QString trimTrailingBlanks(QStringView s);

// Left, Right, Mid: n or fewer units; `start` of mid is 1-based, a negative length means "to the end".
// A negative n or a start below 1 raises rt::RuntimeError 5 "Invalid procedure call or argument".
QString left(QStringView s, qsizetype n);
QString right(QStringView s, qsizetype n);
QString mid(QStringView s, qsizetype start, qsizetype length = -1);

}  // namespace text
