#pragma once
// A person's full name as the batch's log and the product's reports show it: the FIRSTNAME, the
// MIDDLEINITIAL when it is not blank, and the LASTNAME, one blank between them, with the blanks
// around the whole trimmed. A null element has no name.

#include <QDomElement>
#include <QString>

namespace case_person {

QString fullNameOf(const QDomElement& person);

}  // namespace case_person
