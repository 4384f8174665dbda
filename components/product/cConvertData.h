#pragma once
// The product's input converter (JubConvert.cConvertData): turns a record of input type 2, 3 or 4
// into a QuorXML case through the templates that a batch sets before its first record. Failure
// flags are 0 on success, 1 on failure.

#include "CaseTemplate.h"
#include "RecordFields.h"

#include <QObject>
#include <QString>
#include <optional>

class cConvertData : public QObject {
    Q_OBJECT

public:
    static inline const QString ProgId = QStringLiteral("JubConvert.cConvertData");
    static inline const QString ClassId = QStringLiteral("{DBB547D4-9C61-44DC-85F4-4C7E79D0D7D8}");

    // Fills the QuorXML template from the record's fields (type 2: "NAME=value" lines after
    // "[Illustration]"; type 3: slices by the ASCII template; type 4: "<NAME>value" items up to
    // the record's end, "&&&&&"), with the XML templates' defaults for fields the record lacks.
    // A record without POLICY, with a value holding a character that XML cannot carry (a control
    // character other than tab, CR and LF, half a surrogate pair), or whose AGE, FACEAMOUNT or
    // PREMIUM is not a number, or whose AGE or FACEAMOUNT is not a whole number as the engine
    // reads one ("250000.00" is not), fails: `caseText` then holds the reason, "Policy=", the
    // POLICY value and a blank.
    Q_INVOKABLE void ConvertRecord(qint32 inputType, qint32 conversion, qint32 reserved1, QString record,
                                   qint32 reserved2, qint32 reserved3, qint32 reserved4, QString& caseText,
                                   qint32& failed);
    // The skeleton of every case; it begins a batch's templates, so the ASCII template and the
    // defaults of an earlier batch are forgotten. Fails when it is not well formed.
    Q_INVOKABLE void SetQuorXmlTemplate(QString templateText, qint32& failed);
    // Lines "NAME,start,length" (1-based byte positions in a type-3 record).
    Q_INVOKABLE void SetAsciiTemplate(QString templateText, qint32& failed);
    // <FIELDS><FIELD NAME=".." VALUE=".."/></FIELDS>: defaults; a later template's value wins.
    Q_INVOKABLE void SetXmlTemplate(QString templateText, qint32& failed);

private:
    std::optional<Fields> recordFields(qint32 inputType, const QString& record) const;

    std::optional<CaseTemplate> caseTemplate_;
    FixedLayout fixedLayout_;
    Fields defaults_;
};
