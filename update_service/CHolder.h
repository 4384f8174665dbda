#pragma once
// One item of a batch update document: a client code and the version-check document offered for
// it, parsed.

#include <QDomDocument>
#include <QDomNode>
#include <QString>

class CHolder {
public:
    QDomDocument XMLDoc;     // the item's version-check document
    QString DevUnit;         // the item's client code
    QString xmlText;         // the version-check document as text
    QString SetupPlayerURL;  // SETUPPLAYERURL of its root; empty when it has none

    // Fills the item from one child of the batch document's root. Raises a run-time error when
    // the node is no element, has no ClientCode, or its text is no document.
    void LoadItem(const QDomNode& node);
};
