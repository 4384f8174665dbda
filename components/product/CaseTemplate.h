#pragma once
// A QuorXML skeleton whose attribute values and texts may hold ${NAME} placeholders, filled from
// a record's fields into a case document. Values go in as values: the document's writer escapes
// them, so no record can change the structure. An unknown placeholder becomes empty text.

#include "RecordFields.h"

#include <QDomDocument>
#include <optional>

class CaseTemplate {
public:
    // Nothing when the skeleton is not well formed.
    static std::optional<CaseTemplate> parse(const QString& text);
    QString fill(const Fields& fields) const;

private:
    QDomDocument skeleton_;
};
