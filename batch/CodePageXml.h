#pragma once
// XML for a file in the ANSI code page (declared windows-1252) that loses no character. A
// character that the code page lacks is written as a numeric character reference ("&#x41F;"),
// which every XML reader reads as the character; XML takes references in text and attribute
// values only, so a CDATA section holding such a character is written as text, and one in a
// name, a comment or another node that takes no reference raises run-time error 5 naming it.

#include <QDomDocument>

namespace CodePageXml {

// A copy of the document whose XML text text::toAnsiWithReferences writes whole (see above);
// raises rt::RuntimeError.
QDomDocument writable(const QDomDocument& document);

}  // namespace CodePageXml
