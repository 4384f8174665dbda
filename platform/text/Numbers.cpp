/*
 * Parses decimal text by first checking the whole text against a strict grammar and only then
 * handing it to Qt's conversion. The grammar decides Type mismatch, and Qt's range check decides
 * Overflow. readInteger and readDouble report an error number instead of raising it. The to*
 * functions pass that number to rt::raise, while int32Of and doubleOf turn any error into nullopt.
 * Which characters count as blank is passed in, and that is the only difference between toInt32
 * and toScriptInt32.
 */
#include "platform/text/Numbers.h"

#include "platform/error/RuntimeError.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace text {

namespace {

// Only ASCII digits count, so a digit of another script makes the text a type mismatch even where
// Qt would read it.
bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }
bool isSpace(QChar ch) { return ch == u' '; }
bool isSpaceOrTab(QChar ch) { return ch == u' ' || ch == u'\t'; }

QStringView withoutBlanks(QStringView s, bool (*isBlank)(QChar))
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

qsizetype signLength(QStringView s) { return !s.isEmpty() && (s[0] == u'+' || s[0] == u'-') ? 1 : 0; }

// Blanks, an optional sign, digits and blanks, as a number from min to max.
WholeNumber readInteger(QStringView s, bool (*isBlank)(QChar), std::int64_t min, std::int64_t max)
{
    const QStringView body = withoutBlanks(s, isBlank);
    // Only one sign is stripped, so "+-1" leaves "-1", which holds a non-digit and fails here.
    const QStringView digits = body.sliced(signLength(body));
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return {0, rt::err::TypeMismatch};
    bool ok = false;
    // The sign stays in body for toLongLong. A value beyond 64 bits makes ok false and is reported
    // as Overflow, the same as a value outside min to max.
    const qlonglong n = body.toLongLong(&ok, 10);
    // "2147483648" parses under readInt32 but is above the int32 maximum, so it gives Overflow.
    if (!ok || n < min || n > max)
        return {0, rt::err::Overflow};
    return {n, 0};
}

WholeNumber readInt32(QStringView s, bool (*isBlank)(QChar))
{
    return readInteger(s, isBlank, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

std::int64_t valueOrRaise(const WholeNumber& number)
{
    if (number.error != 0)
        rt::raise(number.error);
    return number.value;
}

// sign? digits [. digits] or . digits, then (e|E) sign? digits; the error the text deserves, or 0.
int readDouble(QStringView s, double& value)
{
    const QStringView body = withoutBlanks(s, isSpace);
    qsizetype i = signLength(body);
    // digits counts digits on both sides of the point, so "3." and ".5" pass but "." alone does
    // not.
    qsizetype digits = 0;
    for (; i < body.size() && isDigit(body[i]); ++i)
        ++digits;
    if (i < body.size() && body[i] == u'.') {
        for (++i; i < body.size() && isDigit(body[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return rt::err::TypeMismatch;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are type
    // mismatches.
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        ++i;
        i += signLength(body.sliced(i));
        const qsizetype exponentStart = i;
        while (i < body.size() && isDigit(body[i]))
            ++i;
        if (i == exponentStart)
            return rt::err::TypeMismatch;
    }
    // Anything left over, such as ",5" or "x", fails before QLocale sees it; "inf" fails earlier,
    // at the digit count.
    if (i != body.size())
        return rt::err::TypeMismatch;
    bool ok = false;
    // The C locale keeps '.' as the decimal point whatever the user's locale. A value too large,
    // such as "1e999", makes ok false and counts as Overflow.
    value = QLocale::c().toDouble(body, &ok);
    return ok ? 0 : rt::err::Overflow;
}

}  // namespace

WholeNumber readInt64(QStringView s)
{
    return readInteger(s, isSpace, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

std::int64_t toInt64(QStringView s) { return valueOrRaise(readInt64(s)); }
// The narrowing is exact, because readInt32 has already kept the value within int32's range.
std::int32_t toInt32(QStringView s) { return std::int32_t(valueOrRaise(readInt32(s, isSpace))); }
std::int32_t toScriptInt32(QStringView s) { return std::int32_t(valueOrRaise(readInt32(s, isSpaceOrTab))); }

std::optional<std::int32_t> int32Of(QStringView s)
{
    const WholeNumber number = readInt32(s, isSpace);
    return number.error == 0 ? std::optional<std::int32_t>(std::int32_t(number.value)) : std::nullopt;
}

double toDouble(QStringView s)
{
    double value = 0;
    if (const int error = readDouble(s, value))
        rt::raise(error);
    return value;
}

std::optional<double> doubleOf(QStringView s)
{
    double value = 0;
    return readDouble(s, value) == 0 ? std::optional<double>(value) : std::nullopt;
}

QString fromInt(std::int64_t n) { return QString::number(n); }

}  // namespace text
