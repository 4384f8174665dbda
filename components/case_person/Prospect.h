#pragma once
// The prospect of a case document, whose name the batch's log and the product's reports show:
// the first PERSON whose PERSONID is the PROSPECTID of the first SCENEPOINTERS (a missing
// attribute counts as empty); a null element when there is none.

#include <QDomDocument>
#include <QDomElement>

namespace case_person {

QDomElement prospectOf(const QDomDocument& document);

}  // namespace case_person
