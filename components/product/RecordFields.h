#pragma once
// The fields of an input record, by upper-case name, for each record type the converter reads,
// and the two template forms that describe fields: the fixed-record layout and field defaults.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

using Fields = QMap<QString, QString>;

// A field of a fixed-length record: 1-based byte position and length.
struct FixedField {
    QString name;
    int start = 0;
    int length = 0;
};
using FixedLayout = QList<FixedField>;

// Lines "NAME,start,length"; blank lines are skipped. Nothing when a line is malformed.
std::optional<FixedLayout> parseFixedLayout(const QString& text);
// <FIELDS><FIELD NAME=".." VALUE=".."/>...</FIELDS>. Nothing when the text is not well formed,
// its root is not FIELDS or a FIELD has no NAME.
std::optional<Fields> parseFieldDefaults(const QString& text);

// Type 2: "NAME=value" lines after the "[Illustration]" line.
Fields sectionedFields(const QString& record);
// Type 3: the layout's slices of the record, trailing blanks removed.
Fields fixedFields(const QString& record, const FixedLayout& layout);
// Type 4: "<NAME>value" items up to the record's end, "&&&&&" (or, as the batch cuts records, the
// first "&" of it, last in the record); an "&" anywhere else is part of a value.
Fields taggedFields(const QString& record);
