/*
 * Converts between UTF-16 text and single bytes of the code page. Bytes below 0x80 and from 0xA0
 * up equal their character, and the 32 bytes from 0x80 to 0x9F go through kHighControls, looked up
 * in reverse for encoding. toAnsi and fromAnsi map one unit to one byte, so lengths always match.
 * isAnsi and toAnsiWithReferences tell a real question mark apart from the '?' that means a
 * character has no byte.
 */
#include "platform/text/Ansi.h"

#include <algorithm>
#include <array>

namespace text {

namespace {

// Characters of the bytes 0x80 to 0x9F; every other byte is the character of the same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QChar fromAnsiByte(unsigned char byte)
{
    // Bytes 0x80 to 0x9F index the table from 0; 0x93, for instance, reads kHighControls[0x13].
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(char16_t(byte));
}

char toAnsiByte(QChar ch)
{
    const char16_t unit = ch.unicode();
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    // Any other unit has a byte only if the table holds it. A linear search over the 32 entries
    // gives the byte, so a match at index 10 gives 0x8A.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit)
            return char(0x80 + i);
    }
    // '?' is also the byte of a real question mark, so callers that must tell the two apart
    // compare the character with u'?' as well.
    return '?';
}

QByteArray toAnsi(QStringView text)
{
    // One byte per UTF-16 unit, so each half of a surrogate pair becomes its own '?'.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = toAnsiByte(text[i]);
    return bytes;
}

bool isAnsi(QStringView text)
{
    // An empty text counts as ANSI, since all_of holds over no characters.
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return toAnsiByte(ch) != '?' || ch == u'?'; });
}

QByteArray toAnsiWithReferences(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (toAnsiByte(ch) != '?' || ch == u'?') {
            bytes += toAnsiByte(ch);
            continue;
        }
        char32_t code = ch.unicode();
        // A whole surrogate pair becomes one reference to its code point and consumes both units;
        // U+20000 gives "&#x20000;".
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(ch, text[++i]);
        else if (ch.isSurrogate())
            code = QChar::ReplacementCharacter;   // half a pair is no character
        // Upper-case hex digits with no leading zeros, as in "&#x41F;".
        bytes += "&#x" + QByteArray::number(code, 16).toUpper() + ';';
    }
    return bytes;
}

QString fromAnsi(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    // Every byte has a character, so the text always has exactly as many units as there are bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = fromAnsiByte(static_cast<unsigned char>(bytes[i]));
    return text;
}

}  // namespace text
