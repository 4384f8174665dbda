/*
 * Finds the n-th descendant element by upper-cased tag name, optionally only among those under a
 * parent of a given name, and reads its text or an attribute. A null element passes through every
 * lookup as empty text, so callers can chain lookups without checking each result.
 */
#include "batch/DomLookup.h"

#include "platform/text/VbString.h"

#include <QDomNodeList>

namespace DomLookup {

QDomElement nthElement(const QDomElement& scope, const QString& tagName, qint32 occurrence,
                       const QString& parentTagName)
{
    if (scope.isNull() || occurrence < 1)
        return {};
    // The parent's name is compared upper-cased and exactly, so a parent spelt in lower case in
    // the file never matches; an empty parentTagName turns the filter off.
    const QString parentName = text::toUpper(parentTagName);
    const QDomNodeList candidates = scope.elementsByTagName(text::toUpper(tagName));
    qint32 seen = 0;
    for (int i = 0; i < candidates.size(); ++i) {
        const QDomElement element = candidates.item(i).toElement();
        if (!parentName.isEmpty() && element.parentNode().nodeName() != parentName)
            continue;
        // Elements under other parents are skipped without being counted: with occurrence 2 and a
        // parent name, the second element under such a parent is returned.
        if (++seen == occurrence)
            return element;
    }
    return {};
}

QString textOf(const QDomElement& element)
{
    return element.isNull() ? QString() : element.text();
}

QString attributeOf(const QDomElement& element, const QString& attributeName)
{
    return element.isNull() ? QString() : element.attribute(text::toUpper(attributeName));
}

}  // namespace DomLookup
