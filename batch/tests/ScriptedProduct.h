#pragma once
// For the batch run's contract tests: the product's engine, converter and report object as
// built-in classes under the product's ProgIDs, each call written to a trace and answered by a
// GoogleMock object that a test scripts. By default every call succeeds: the converter makes a
// case for the record's POLICY, the engine imports and calculates it, the report object saves.

#include "platform/com/Com.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <gmock/gmock.h>

namespace scripted_product {

// A case document as the scripted converter makes it for a policy: the prospect "Ann Lee",
// product UL100, reports 3 and 7.
QString caseFor(const QString& policy, const QString& reportCodes = QStringLiteral("<IEWREPORT CODE=\"3\"/><IEWREPORT CODE=\"7\"/>"));
// The POLICY=... value of a type-2 record.
QString policyOfRecord(const QString& record);

class ConverterScript {
public:
    MOCK_METHOD(qint32, Convert, (qint32 inputType, qint32 conversion, const QString& record, QString& caseText));
    MOCK_METHOD(qint32, SetTemplate, (const QString& setter, const QString& text));
};

class EngineScript {
public:
    // `value` is the import's second argument; the result is its failure flag.
    MOCK_METHOD(qint32, Import, (const QString& policy, qint32& value, qint32 options));
    // `flag` comes in as passed and its value afterwards is the calculation's failure flag.
    MOCK_METHOD(void, Calculate, (const QString& policy, qint32& flag));
    MOCK_METHOD(bool, HandOutReport, (const QString& policy));
    MOCK_METHOD(QString, ReportTitle, (qint32 code));
};

class ReportScript {
public:
    MOCK_METHOD(bool, Save, (const QString& member, const QString& path, const QStringList& reports));
};

// The scripts, the trace of calls and the case texts the engine imported, for one test.
struct Product {
    testing::NiceMock<ConverterScript> converter;
    testing::NiceMock<EngineScript> engine;
    testing::NiceMock<ReportScript> report;
    QStringList trace;
    QStringList imported;     // each imported case text, in order
    QString policy;           // of the case imported last

    // Sets the default answers and registers the classes; unregisters them when it goes.
    Product();
    ~Product();
};

}  // namespace scripted_product
