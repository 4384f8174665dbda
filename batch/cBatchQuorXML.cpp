/*
 * Holds one case parsed from text as a DOM document, with the full name and policy number read
 * once at load. LoadCase resets all state and must come before lookups. FindElement is the single
 * route for GetValue, GetAttribute and SetAttribute; it turns an "A/B" tag into a child name and a
 * parent name for DomLookup. SaveToFile converts a copy through CodePageXml, swaps any declaration
 * for the windows-1252 one and writes through QSaveFile.
 */
#include "batch/cBatchQuorXML.h"

#include "batch/CodePageXml.h"
#include "batch/DomLookup.h"
#include "components/case_person/FullName.h"
#include "components/case_person/Prospect.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/text/Ansi.h"
#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"

#include <QDomNodeList>
#include <QSaveFile>
#include <QTextStream>

namespace {

// The file is written in the ANSI code page, so it must say so: a declaration naming another
// encoding (or none, which means UTF-8) would make any XML reader misread letters such as "ë".
// Characters beyond the code page go as references (CodePageXml).
const QString kFileDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="windows-1252"?>)");

bool isDeclaration(const QDomNode& node)
{
    return node.isProcessingInstruction() && node.toProcessingInstruction().target() == QLatin1String("xml");
}

}  // namespace

qint32 cBatchQuorXML::LoadCase(const QString& caseText)
{
    // Set before parsing, so after a failed load SaveToFile no longer returns true, even though
    // the document is then empty.
    everLoaded_ = true;
    document_ = QDomDocument();
    root_ = QDomElement();
    fullName_.clear();
    policyNumber_.clear();
    loadError_.clear();

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(caseText, &message, &line, &column)) {
        loadError_ = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
        return -1;
    }
    document_ = document;
    root_ = document_.documentElement();
    const QDomElement scenePointers = DomLookup::nthElement(root_, QStringLiteral("SCENEPOINTERS"), 1);
    fullName_ = case_person::fullNameOf(case_person::prospectOf(document_));
    policyNumber_ = GetAttribute(QStringLiteral("IEWSCENE"), QStringLiteral("POLICYNUMBER"), 1);
    // A text without SCENEPOINTERS still keeps its document, name and policy number; only the
    // return value differs.
    return scenePointers.isNull() ? 1 : 0;
}

QDomElement cBatchQuorXML::FindElement(const QString& tagName, qint32 occurrence) const
{
    // Split at the first slash only: "IEWSCENE/X" gives parent IEWSCENE and child X, while "A/B/C"
    // gives parent A and child name "B/C".
    const qsizetype slash = tagName.indexOf(u'/');
    if (slash < 0)
        return DomLookup::nthElement(root_, tagName, occurrence);
    return DomLookup::nthElement(root_, tagName.mid(slash + 1), occurrence, tagName.left(slash));
}

QString cBatchQuorXML::GetValue(const QString& tagName, qint32 occurrence) const
{
    return DomLookup::textOf(FindElement(tagName, occurrence));
}

QString cBatchQuorXML::GetAttribute(const QString& tagName, const QString& attributeName, qint32 occurrence) const
{
    return DomLookup::attributeOf(FindElement(tagName, occurrence), attributeName);
}

void cBatchQuorXML::SetAttribute(const QString& tagName, const QString& attributeName, const QString& value)
{
    QDomElement element = FindElement(tagName, 1);
    // Only the attribute name is upper-cased, so "code" is written as CODE; lookups use the name
    // exactly as given.
    if (!element.isNull())
        element.setAttribute(text::toUpper(attributeName), value);
}

QString cBatchQuorXML::XmlText() const
{
    // An indent of -1 adds no line breaks or indentation between elements.
    return document_.toString(-1);
}

QList<qint32> cBatchQuorXML::ReportCodes() const
{
    const QDomNodeList reports = root_.elementsByTagName(QStringLiteral("IEWREPORT"));
    if (reports.isEmpty())
        return {3};
    // Codes start as {0} and grow only up to the last IEWREPORT that has a CODE: codes "", "4", ""
    // give {0, 4}, and three empty codes give {0}.
    QList<qint32> codes{0};
    for (int i = 0; i < reports.size(); ++i) {
        const QString code = reports.item(i).toElement().attribute(QStringLiteral("CODE"));
        if (code.isEmpty())
            continue;
        if (codes.size() <= i)
            codes.resize(i + 1);
        codes[i] = text::toInt32(code);
    }
    return codes;
}

bool cBatchQuorXML::SaveToFile(const QString& path) const
{
    if (!everLoaded_)
        return true;
    const QDomDocument document = CodePageXml::writable(document_);
    QString content;
    QTextStream stream(&content);
    // Any declaration already in the document is skipped, so the file carries exactly one
    // declaration, the windows-1252 one put in front.
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!isDeclaration(node))
            node.save(stream, -1);
    }
    stream.flush();
    if (!content.isEmpty())
        content.prepend(kFileDeclaration);
    const QByteArray bytes = text::toAnsiWithReferences(content + QStringLiteral("\r\n"));

    // QSaveFile writes to a temporary file and replaces the target only on commit; otherwise the
    // old file stays as it was.
    QSaveFile file(fs::toHostPath(path));
    QString cause;
    if (!file.open(QIODevice::WriteOnly))
        cause = file.errorString();
    else if (fs::writeAll(file, bytes, &cause))   // else the unfinished file goes with `file`
        fs::commitWhole(file, &cause);
    // A cause from opening, writing or committing raises; reaching false means the file was
    // replaced whole.
    if (!cause.isEmpty())
        rt::raise(rt::err::PathFileAccessError, path + QStringLiteral(": ") + cause);
    return false;
}
