#pragma once
// The system's "ANSI" code page: Windows-1252, mapping all 256 bytes both ways.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 controls of the same value; a UTF-16 unit with no byte becomes "?" (so a character outside
// the BMP becomes "??", and the byte length always equals the text's length). Callers that must
// not lose a character check isAnsi first, or write references.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace text {

QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);
// Whether the code page holds every character of the text.
bool isAnsi(QStringView text);
// The bytes of HTML or XML text: a character that the code page cannot hold becomes a numeric
// character reference ("&#x41F;"), which any HTML or XML reader takes for the character itself.
QByteArray toAnsiWithReferences(QStringView text);

// The byte of one character, or '?' when it has none.
char toAnsiByte(QChar ch);
QChar fromAnsiByte(unsigned char byte);

}  // namespace text
