/*
 * Builds a person's display name from the element's FIRSTNAME, optional MIDDLEINITIAL and LASTNAME
 * attributes, joined by single blanks.
 */
#include "components/case_person/FullName.h"

#include "platform/text/VbString.h"

namespace case_person {

QString fullNameOf(const QDomElement& person)
{
    if (person.isNull())
        return {};
    QString name = person.attribute(QStringLiteral("FIRSTNAME"));
    const QString initial = text::trimBlanks(person.attribute(QStringLiteral("MIDDLEINITIAL")));
    if (!initial.isEmpty())
        name += u' ' + initial;
    name += u' ' + person.attribute(QStringLiteral("LASTNAME"));
    // Trimming drops the leading blank that an empty FIRSTNAME would leave.
    return text::trimBlanks(name);
}

}  // namespace case_person
