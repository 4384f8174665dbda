#pragma once
// Decimal text read as numbers, and numbers written as decimal text.
//
// The system's rule, for every text that its documents, settings and calls carry: leading and
// trailing blanks (the space character only), an optional sign, then digits (for toDouble also a
// fraction and an exponent). Anything else raises rt::RuntimeError 13 "Type mismatch"; a number
// out of range raises 6 "Overflow". The forms that give a WholeNumber or an optional read the
// same texts without raising.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace text {

std::int32_t toInt32(QStringView s);
std::int64_t toInt64(QStringView s);
double toDouble(QStringView s);

// What toInt64 makes of a text: its number, or the run-time error it raises (13 or 6).
struct WholeNumber {
    std::int64_t value = 0;
    int error = 0;
};
WholeNumber readInt64(QStringView s);
std::optional<std::int32_t> int32Of(QStringView s);   // nothing where toInt32 raises
std::optional<double> doubleOf(QStringView s);        // nothing where toDouble raises

// The script language's rule for a whole number in a command's parameter: toInt32's, except that
// a tab is a blank as much as a space, as it is everywhere else in a script line.
std::int32_t toScriptInt32(QStringView s);

// Str-like decimal text of a number: no leading blank, "-" for negatives.
QString fromInt(std::int64_t n);

}  // namespace text
