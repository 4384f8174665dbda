#pragma once
// The batch configuration of one run (batchconfig.xml in the client code's folder under the
// application folder): its batches, and the texts and attributes of their elements by batch,
// tag name and occurrence. Lookups never fail: anything missing reads as empty text.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class cBatchConfig {
public:
    // Loads the configuration; true on failure (no file, not well formed, or no BATCH element).
    bool LoadConfig();
    // The path LoadConfig reads, and, when the product settings hold no application folder, a
    // word that says so.
    static QString ConfigFileDescription();
    qint32 BatchCount() const;

    // The occurrence-th (from 1) element of that tag name below the batchIndex-th BATCH element
    // (from 1), or below the root for batch index 0; a null element when there is none.
    QDomElement FindElement(qint32 batchIndex, const QString& tagName, qint32 occurrence) const;
    QString GetValue(qint32 batchIndex, const QString& tagName, qint32 occurrence) const;
    QString GetAttribute(qint32 batchIndex, const QString& tagName, const QString& attributeName,
                         qint32 occurrence) const;

private:
    QDomDocument document_;
    QDomElement root_;
    QList<QDomElement> batches_;
};
