/*
 * Strips one pair of enclosing double quotes by slicing the view, then copies the result into a
 * new QString.
 */
#include "platform/text/Quotes.h"

namespace text {

QString withoutQuotes(QStringView text)
{
    const bool quoted = text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
    return (quoted ? text.sliced(1, text.size() - 2) : text).toString();
}

}  // namespace text
