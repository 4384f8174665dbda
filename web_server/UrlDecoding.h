#pragma once
// The decoding of a URL's text or of a posted form: %XX escapes and "+", over characters or over
// bytes in the ANSI code page.

#include "platform/error/RuntimeError.h"
#include "platform/text/Ansi.h"

#include <QChar>

namespace web::url {

inline int hexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

inline QChar charOf(QChar unit)
{
    return unit;
}

inline QChar charOf(char unit)
{
    return text::fromAnsiByte(static_cast<unsigned char>(unit));
}

// Calls `put` with each character of `text` once its %XX escapes (two hexadecimal digits: that
// byte in the ANSI code page) and "+" (a space) are decoded; a "%" with fewer than two
// characters after it stays. Other digits raise error 13. The text is characters, or bytes in
// the ANSI code page.
template <typename View, typename Put>
void forEachDecoded(View text, Put&& put)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = charOf(text[i]);
        if (ch == u'%' && i + 2 < text.size()) {
            const int high = hexDigit(charOf(text[i + 1]));
            const int low = hexDigit(charOf(text[i + 2]));
            if (high < 0 || low < 0)
                rt::raise(rt::err::TypeMismatch);
            put(text::fromAnsiByte(static_cast<unsigned char>(high * 16 + low)));
            i += 3;
        } else {
            put(ch == u'+' ? QChar(u' ') : ch);
            i += 1;
        }
    }
}

}  // namespace web::url
