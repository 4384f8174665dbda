#pragma once
// The facts of one case document that the illustration model and its reports use, as written in
// the document: the values are checked when the case is calculated, not when it is read.

#include <QList>
#include <QString>
#include <optional>

struct IllustrationCase {
    QString policyNumber;   // IEWSCENE POLICYNUMBER
    QString fullName;       // the prospect's first name, middle initial and last name
    QString issueAge;       // the prospect's AGE
    QString productId;      // COMMONSCENE PRODUCTID
    QString faceAmount;     // COMMONSCENE FACEAMOUNT
    QString premium;        // COMMONSCENE PREMIUM, annual
    QList<qint32> reportCodes;   // the IEWREPORT codes, in document order
};

// Reads a case document; nothing when the text is not well-formed XML. The prospect is the first
// PERSON whose PERSONID equals the PROSPECTID of the first SCENEPOINTERS (a missing attribute
// counting as empty text); missing elements and attributes read as empty text.
std::optional<IllustrationCase> readCase(const QString& caseText);
