/*
 * Finds a case document's prospect by comparing each PERSON element's PERSONID, in document order,
 * with the PROSPECTID of the first SCENEPOINTERS element.
 */
#include "components/case_person/Prospect.h"

#include <QDomNodeList>

namespace case_person {

QDomElement prospectOf(const QDomDocument& document)
{
    // With no SCENEPOINTERS, item(0) is a null node and the id is empty, so the first PERSON
    // without a PERSONID then matches.
    const QString prospectId = document.elementsByTagName(QStringLiteral("SCENEPOINTERS"))
                                   .item(0)
                                   .toElement()
                                   .attribute(QStringLiteral("PROSPECTID"));
    const QDomNodeList persons = document.elementsByTagName(QStringLiteral("PERSON"));
    for (int i = 0; i < persons.size(); ++i) {
        const QDomElement person = persons.item(i).toElement();
        if (person.attribute(QStringLiteral("PERSONID")) == prospectId)
            return person;
    }
    return {};
}

}  // namespace case_person
