#include "platform/text/VbString.h"

#include "platform/error/RuntimeError.h"

#include <QLocale>
#include <limits>

namespace text {

namespace {

// Maps every code point by its simple case mapping, keeping the original wherever the mapping
// would change the number of UTF-16 units, so that positions in the result match the input.
template <typename Map>
QString mapCase(QStringView s, Map map)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(ch, s[i + 1]);
            const char32_t mapped = map(code);
            const bool keep = !QChar::requiresSurrogates(mapped);
            dst[i] = keep ? ch : QChar(QChar::highSurrogate(mapped));
            dst[i + 1] = keep ? s[i + 1] : QChar(QChar::lowSurrogate(mapped));
            ++i;
            continue;
        }
        const char32_t mapped = map(char32_t(ch.unicode()));
        dst[i] = QChar::requiresSurrogates(mapped) ? ch : QChar(char16_t(mapped));
    }
    return out;
}

char32_t upperOf(char32_t code) { return QChar::toUpper(code); }
char32_t lowerOf(char32_t code) { return QChar::toLower(code); }

void requireNonNegative(qsizetype n)
{
    if (n < 0)
        rt::raise(rt::err::InvalidProcedureCall);
}

[[noreturn]] void typeMismatch()
{
    rt::raise(rt::err::TypeMismatch);
}

[[noreturn]] void overflow()
{
    rt::raise(rt::err::Overflow);
}

bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// The view without its leading and trailing spaces.
QStringView withoutBlanks(QStringView s, bool leading, bool trailing)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (leading && begin < end && s[begin] == u' ')
        ++begin;
    while (trailing && end > begin && s[end - 1] == u' ')
        --end;
    return s.mid(begin, end - begin);
}

// The text between the blanks, which must be an optional sign and then digits only.
QStringView integerText(QStringView s)
{
    const QStringView body = withoutBlanks(s, true, true);
    qsizetype i = (!body.isEmpty() && (body[0] == u'+' || body[0] == u'-')) ? 1 : 0;
    if (i == body.size())
        typeMismatch();
    for (; i < body.size(); ++i) {
        if (!isDigit(body[i]))
            typeMismatch();
    }
    return body;
}

}  // namespace

QString toUpper(QStringView s) { return mapCase(s, upperOf); }
QString toLower(QStringView s) { return mapCase(s, lowerOf); }

int compareNoCase(QStringView a, QStringView b)
{
    return QStringView(toUpper(a)).compare(QStringView(toUpper(b)), Qt::CaseSensitive);
}

bool equalsNoCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

qsizetype indexOfNoCase(QStringView haystack, QStringView needle, qsizetype from)
{
    return QStringView(toUpper(haystack)).indexOf(QStringView(toUpper(needle)), from, Qt::CaseSensitive);
}

QString trimBlanks(QStringView s) { return withoutBlanks(s, true, true).toString(); }
QString trimLeadingBlanks(QStringView s) { return withoutBlanks(s, true, false).toString(); }
QString trimTrailingBlanks(QStringView s) { return withoutBlanks(s, false, true).toString(); }

QString left(QStringView s, qsizetype n)
{
    requireNonNegative(n);
    return s.left(n).toString();
}

QString right(QStringView s, qsizetype n)
{
    requireNonNegative(n);
    return s.right(n).toString();
}

QString mid(QStringView s, qsizetype start, qsizetype length)
{
    requireNonNegative(start - 1);
    if (start > s.size())
        return QString();
    const QStringView rest = s.mid(start - 1);
    return (length < 0 ? rest : rest.left(length)).toString();
}

std::int64_t toInt64(QStringView s)
{
    bool ok = false;
    const qlonglong n = integerText(s).toLongLong(&ok, 10);
    if (!ok)
        overflow();
    return n;
}

std::int32_t toInt32(QStringView s)
{
    const std::int64_t n = toInt64(s);
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        overflow();
    return std::int32_t(n);
}

double toDouble(QStringView s)
{
    const QStringView body = withoutBlanks(s, true, true);
    // sign? digits [. digits] or . digits, then (e|E) sign? digits
    qsizetype i = (!body.isEmpty() && (body[0] == u'+' || body[0] == u'-')) ? 1 : 0;
    qsizetype digits = 0;
    for (; i < body.size() && isDigit(body[i]); ++i)
        ++digits;
    if (i < body.size() && body[i] == u'.') {
        for (++i; i < body.size() && isDigit(body[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        typeMismatch();
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        ++i;
        if (i < body.size() && (body[i] == u'+' || body[i] == u'-'))
            ++i;
        const qsizetype exponentStart = i;
        while (i < body.size() && isDigit(body[i]))
            ++i;
        if (i == exponentStart)
            typeMismatch();
    }
    if (i != body.size())
        typeMismatch();
    bool ok = false;
    const double value = QLocale::c().toDouble(body, &ok);
    if (!ok)
        overflow();
    return value;
}

QString fromInt(std::int64_t n) { return QString::number(n); }

}  // namespace text
