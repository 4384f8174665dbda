/*
 * Reads a case document into an IllustrationCase. It takes attributes from the first IEWSCENE and
 * COMMONSCENE elements and from the prospect's PERSON, and gathers every IEWREPORT CODE. Only
 * well-formedness is checked here.
 */
#include "IllustrationCase.h"

#include "components/case_person/FullName.h"
#include "components/case_person/Prospect.h"
#include "platform/text/Numbers.h"

#include <QDomDocument>

namespace {

QDomElement firstElement(const QDomDocument& document, const QString& tagName)
{
    // With no such element, item(0) is a null node, and its attributes read as empty text.
    return document.elementsByTagName(tagName).item(0).toElement();
}

// A code that is not a whole number stands for no report the model knows.
qint32 codeOf(const QString& value)
{
    return text::int32Of(value).value_or(-1);
}

}  // namespace

std::optional<IllustrationCase> readCase(const QString& caseText)
{
    QDomDocument document;
    if (!document.setContent(caseText))
        return std::nullopt;
    IllustrationCase facts;
    facts.policyNumber = firstElement(document, QStringLiteral("IEWSCENE")).attribute(QStringLiteral("POLICYNUMBER"));
    const QDomElement person = case_person::prospectOf(document);
    facts.fullName = case_person::fullNameOf(person);
    facts.issueAge = person.attribute(QStringLiteral("AGE"));
    const QDomElement common = firstElement(document, QStringLiteral("COMMONSCENE"));
    facts.productId = common.attribute(QStringLiteral("PRODUCTID"));
    facts.faceAmount = common.attribute(QStringLiteral("FACEAMOUNT"));
    facts.premium = common.attribute(QStringLiteral("PREMIUM"));
    const QDomNodeList reports = document.elementsByTagName(QStringLiteral("IEWREPORT"));
    // Reports are gathered across the whole document in document order.
    for (int i = 0; i < reports.size(); ++i) {
        const QString code = reports.item(i).toElement().attribute(QStringLiteral("CODE"));
        // An empty or missing CODE is skipped rather than turned into -1, so there can be fewer
        // codes than IEWREPORT elements.
        if (!code.isEmpty())
            facts.reportCodes.append(codeOf(code));
    }
    return facts;
}
