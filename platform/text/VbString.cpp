/*
 * Case mapping, case-insensitive comparison, trimming and 1-based slicing over UTF-16 units.
 * Comparison and search upper-case both sides with mapCase and then compare case-sensitively. This
 * works because mapCase keeps every position, so indexOfNoCase's result is also a position in the
 * original haystack. The slicing functions check their arguments with requireNonNegative, which
 * raises run-time error 5, before touching the view.
 */
#include "platform/text/VbString.h"

#include "platform/error/RuntimeError.h"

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
        // A valid pair is mapped as one code point. A lone surrogate falls through to the
        // single-unit branch below.
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(ch, s[i + 1]);
            const char32_t mapped = map(code);
            // keep is true both when the pair maps to a one-unit character and when its mapping
            // needs a pair. In the first case the original pair is kept, so the length stays two.
            const bool keep = !QChar::requiresSurrogates(mapped);
            dst[i] = keep ? ch : QChar(QChar::highSurrogate(mapped));
            dst[i + 1] = keep ? s[i + 1] : QChar(QChar::lowSurrogate(mapped));
            ++i;
            continue;
        }
        const char32_t mapped = map(char32_t(ch.unicode()));
        // A BMP character whose mapping lies outside the BMP keeps its original unit.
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

// The view without its leading and trailing spaces.
QStringView withoutBlanks(QStringView s, bool leading, bool trailing)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (leading && begin < end && s[begin] == u' ')
        ++begin;
    // The end > begin test stops this loop where the first one stopped, so an all-space text
    // yields an empty view.
    while (trailing && end > begin && s[end - 1] == u' ')
        --end;
    return s.mid(begin, end - begin);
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
    // The length check comes first: casing never changes length, so texts of different lengths are
    // unequal without upper-casing either.
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

qsizetype indexOfNoCase(QStringView haystack, QStringView needle, qsizetype from)
{
    // from counts positions in the upper-cased copy, which has the same positions as haystack.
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
    // A start below 1 raises error 5. Since start is 1-based, mid(s, 3) drops two units.
    requireNonNegative(start - 1);
    // A start past the end gives an empty text, not an error: mid("abcdef", 7) is "".
    if (start > s.size())
        return QString();
    const QStringView rest = s.mid(start - 1);
    // mid("abcdef", 3, 2) takes "cdef" and keeps its first two units, "cd". A length beyond the
    // rest gives the rest.
    return (length < 0 ? rest : rest.left(length)).toString();
}

}  // namespace text
