#pragma once
// Lookups that the batch configuration and the case document share: elements by tag name among
// all descendants of a scope, in document order, and their texts and attributes. Tag and
// attribute names are upper-cased first, as the batch files spell them; anything missing reads
// as a null element or empty text.

#include <QDomElement>
#include <QString>

namespace DomLookup {

// The occurrence-th (from 1) descendant of scope with that tag name, counting only those whose
// parent is named parentTagName when one is given; a null element when there are fewer.
QDomElement nthElement(const QDomElement& scope, const QString& tagName, qint32 occurrence,
                       const QString& parentTagName = {});

// The text content of the element and its descendants, as it stands (not trimmed).
QString textOf(const QDomElement& element);
QString attributeOf(const QDomElement& element, const QString& attributeName);

}  // namespace DomLookup
