#pragma once
// One case of the batch run as a QuorXML document: loads a case from text, keeps the prospect's
// full name and the policy number, answers element and attribute lookups, writes named values
// into the case, lists its report codes, and gives it back as text or as a file.
// Every load replaces everything the object knew about the case before.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class cBatchQuorXML {
public:
    // 0 a case, 1 no SCENEPOINTERS element, -1 not well formed (the document is then empty).
    qint32 LoadCase(const QString& caseText);
    // Why the last load found the text not well formed ("line 1, column 9: ..."); empty otherwise.
    QString LoadError() const { return loadError_; }

    // The occurrence-th (from 1) element of that tag name below the root, or with "A/B" the
    // occurrence-th B whose parent is an A; a null element when there is none.
    QDomElement FindElement(const QString& tagName, qint32 occurrence) const;
    QString GetValue(const QString& tagName, qint32 occurrence) const;
    QString GetAttribute(const QString& tagName, const QString& attributeName, qint32 occurrence) const;
    // Sets the attribute on the first element of that tag name; nothing when there is none.
    void SetAttribute(const QString& tagName, const QString& attributeName, const QString& value);

    QString FullName() const { return fullName_; }
    QString PolicyNumber() const { return policyNumber_; }
    // The whole document as XML text, with no indentation added.
    QString XmlText() const;
    // The CODE of every IEWREPORT element in its place (0 for one without a code, those at the
    // end dropped); the single code 3 when there is no IEWREPORT.
    QList<qint32> ReportCodes() const;
    // Writes the document in the ANSI code page, replacing the file only once it is written
    // whole; true when no case was ever loaded. Raises a run-time error naming the path and the
    // system's words ("No space left on device") when it cannot write.
    bool SaveToFile(const QString& path) const;

private:
    bool everLoaded_ = false;
    QDomDocument document_;
    QDomElement root_;
    QString fullName_;
    QString policyNumber_;
    QString loadError_;
};
