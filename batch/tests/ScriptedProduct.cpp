/*
 * Scripted COM engine, converter and report classes for batch tests: each call appends a line to
 * the trace of the current Product and leaves every outcome (conversion, template, import,
 * calculation, report handout, save) to that Product's gmock members. The Product constructor
 * points current at itself, gives those mocks default actions and registers the engine and
 * converter classes; the destructor unregisters them and clears current. ImportCase stores the
 * policy number of the imported case, and CalculateCase and GetReportObject act on that stored
 * policy, so imports must come first. Report objects are made only by GetReportObject, and they
 * too report to current, so every scripted object must be used while a Product exists.
 */
#include "ScriptedProduct.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace scripted_product {

namespace {

using testing::_;
using testing::Invoke;
using testing::Return;

// Set by the Product constructor and cleared by its destructor.
Product* current = nullptr;

// Joins the string form of each list item with commas; a value that is not a list gives empty
// text.
QString listText(const QVariant& value)
{
    QStringList items;
    for (const QVariant& item : value.toList())
        items.append(item.toString());
    return items.join(u',');
}

class ScriptedReport : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool SaveMultiToPDFFile(QString& path, QVariant& reports, qint16 mode, QString reserved)
    {
        // The mode and reserved text are only traced; what the save returns is up to the mock
        // report.
        return save(QStringLiteral("SaveMultiToPDFFile"), path, reports, QStringLiteral("%1 [%2]").arg(mode).arg(reserved));
    }
    Q_INVOKABLE bool SaveMultiToTIFFile(QString& path, QVariant& reports, qint16 mode, qint32& resolution,
                                        QString reserved)
    {
        return save(QStringLiteral("SaveMultiToTIFFile"), path, reports,
                    QStringLiteral("%1 %2 [%3]").arg(mode).arg(resolution).arg(reserved));
    }
    Q_INVOKABLE bool SaveMultiToTxtFile(QString& path, QVariant& reports, qint16 mode)
    {
        return save(QStringLiteral("SaveMultiToTxtFile"), path, reports, QString::number(mode));
    }
    // Printing draws nothing: the job that the batch started is delivered empty.
    Q_INVOKABLE void PrintReportToDC(qint32& hdc, QVariant& reports, qint32& firstPage, qint32& lastPage,
                                     qint32& copies, qint32& collate, qint32&, qint32& cancelled, qint32&, qint32&,
                                     QString&, QString& printerName)
    {
        // Any nonzero handle is traced as "dc", so traces do not depend on handle values; pages
        // appear as "first-last".
        current->trace.append(QStringLiteral("PrintReportToDC %1 %2 %3-%4 copies %5 collate %6 %7")
                                  .arg(hdc != 0 ? "dc" : "0", listText(reports))
                                  .arg(firstPage)
                                  .arg(lastPage)
                                  .arg(copies)
                                  .arg(collate)
                                  .arg(printerName));
        // Always reports not cancelled.
        cancelled = 0;
    }
    // Always reports one page, whatever report is asked.
    Q_INVOKABLE void GetTotalPageCount(QVariant, qint32& pageCount) { pageCount = 1; }

private:
    bool save(const QString& member, const QString& path, const QVariant& reports, const QString& rest)
    {
        current->trace.append(QStringLiteral("%1 %2 %3 %4").arg(member, path, listText(reports), rest));
        return current->report.Save(member, path, reports.toStringList());
    }
};

class ScriptedEngine : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void OpenEngine(QVariant& engine, QString reserved, QString clientCode, qint32& status)
    {
        // Traces whether an engine object was passed and the incoming status, then always reports
        // success.
        current->trace.append(QStringLiteral("OpenEngine %1 [%2] %3 %4").arg(engine.isNull() ? "nothing" : "object",
                                                                             reserved, clientCode).arg(status));
        status = 0;
    }
    Q_INVOKABLE void SetOptionEx(qint32 option, qint32& status)
    {
        // The status is traced but never written.
        current->trace.append(QStringLiteral("SetOptionEx %1 %2").arg(option).arg(status));
    }
    Q_INVOKABLE void SetOption(qint32 option) { current->trace.append(QStringLiteral("SetOption %1").arg(option)); }
    Q_INVOKABLE void CloseEngine() { current->trace.append(QStringLiteral("CloseEngine")); }
    Q_INVOKABLE void LookupReports(QVariant& reportCodes, QVariant& reportSet, qint32 mode, QVariant& result)
    {
        // Only the first code is used; an empty list gives code 0.
        const qint32 code = reportCodes.toList().value(0).toInt();
        current->trace.append(
            QStringLiteral("LookupReports %1 %2 %3").arg(listText(reportCodes), listText(reportSet)).arg(mode));
        // One row of code, "SHORT" and the mock's title, with the title at index 2.
        result = QVariantList {QVariant(QVariantList {code, QStringLiteral("SHORT"), current->engine.ReportTitle(code)})};
    }
    Q_INVOKABLE void ImportCase(QString& caseText, qint32& value, qint32 options, qint32& failed)
    {
        // If the text does not parse, the document element is null and the policy read below is
        // empty.
        QDomDocument document;
        document.setContent(caseText);
        // The policy from TANDREL/DATA/IEWSCENE is kept in current for the later calculate and
        // report calls.
        current->policy = document.documentElement().firstChildElement(QStringLiteral("DATA"))
                              .firstChildElement(QStringLiteral("IEWSCENE")).attribute(QStringLiteral("POLICYNUMBER"));
        current->imported.append(caseText);
        // The failed flag is traced as passed in, then replaced by the mock's import result.
        current->trace.append(QStringLiteral("ImportCase %1 %2 %3 %4").arg(current->policy).arg(value).arg(options).arg(failed));
        failed = current->engine.Import(current->policy, value, options);
    }
    Q_INVOKABLE void CalculateCase(qint32 mode, QVariant reserved, qint32& failed)
    {
        current->trace.append(QStringLiteral("CalculateCase %1 %2 %3").arg(mode).arg(reserved.isNull() ? "null" : "value").arg(failed));
        current->engine.Calculate(current->policy, failed);
    }
    Q_INVOKABLE void GetReportObject(qint32 mode, QVariant& reportObject, qint32 reserved1, qint32 reserved2,
                                     qint32&, qint32& failed)
    {
        current->trace.append(QStringLiteral("GetReportObject %1 %2 %3").arg(mode).arg(reserved1).arg(reserved2));
        // A new report object is handed out only when the mock allows it; otherwise reportObject
        // is left untouched.
        failed = current->engine.HandOutReport(current->policy) ? 0 : 1;
        if (failed == 0)
            reportObject = QVariant::fromValue(com::Object(std::make_shared<ScriptedReport>()));
    }
};

class ScriptedConverter : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void ConvertRecord(qint32 inputType, qint32 conversion, qint32 reserved1, QString record,
                                   qint32 reserved2, qint32 reserved3, qint32 reserved4, QString& caseText,
                                   qint32& failed)
    {
        // The record is traced only by its policy, so traces stay short and independent of record
        // layout.
        current->trace.append(QStringLiteral("ConvertRecord %1 %2 %3 %4 %5 %6 %7")
                                  .arg(inputType)
                                  .arg(conversion)
                                  .arg(reserved1)
                                  .arg(policyOfRecord(record))
                                  .arg(reserved2)
                                  .arg(reserved3)
                                  .arg(reserved4));
        failed = current->converter.Convert(inputType, conversion, record, caseText);
    }
    Q_INVOKABLE void SetQuorXmlTemplate(QString text, qint32& failed) { setTemplate("SetQuorXmlTemplate", text, failed); }
    Q_INVOKABLE void SetAsciiTemplate(QString text, qint32& failed) { setTemplate("SetAsciiTemplate", text, failed); }
    Q_INVOKABLE void SetXmlTemplate(QString text, qint32& failed) { setTemplate("SetXmlTemplate", text, failed); }

private:
    void setTemplate(const char* setter, const QString& text, qint32& failed)
    {
        // Template text is trimmed in the trace so surrounding whitespace from template files does
        // not change it.
        current->trace.append(QStringLiteral("%1 %2").arg(QLatin1String(setter), text.trimmed()));
        failed = current->converter.SetTemplate(QLatin1String(setter), text);
    }
};

const com::ClassInfo engineClass {QStringLiteral("JubControlObject2.CApplication"),
                                  QStringLiteral("{5C0A6A10-0000-4000-8000-00000000E001}"), [] { return new ScriptedEngine; }};
const com::ClassInfo converterClass {QStringLiteral("JubConvert.cConvertData"),
                                     QStringLiteral("{5C0A6A10-0000-4000-8000-00000000E002}"),
                                     [] { return new ScriptedConverter; }};

}  // namespace

// The policy is HTML-escaped, so "A&B" becomes "A&amp;B", while reportCodes is inserted as raw XML
// after COMMONSCENE.
QString caseFor(const QString& policy, const QString& reportCodes)
{
    return QStringLiteral("<TANDREL VERSION=\"1.00\"><DATA><SCENEPOINTERS PROSPECTID=\"1\"/>"
                          "<SCENEPOINTER UUTEXTID=\"U-%1\"/>"
                          "<PERSON PERSONID=\"1\" FIRSTNAME=\"Ann\" LASTNAME=\"Lee\"/>"
                          "<IEWSCENE POLICYNUMBER=\"%1\"><NAMEDVALUES/></IEWSCENE>"
                          "<COMMONSCENE PRODUCTID=\"UL100\"/>%2</DATA></TANDREL>")
        .arg(policy.toHtmlEscaped(), reportCodes);
}

QString policyOfRecord(const QString& record)
{
    // Captures everything after "POLICY=" up to the line end: "POLICY=P1001\r\nNAME=Ann" gives
    // "P1001"; with no match the result is empty.
    static const QRegularExpression policy(QStringLiteral("POLICY=([^\r\n]*)"));
    return policy.match(record).captured(1);
}

Product::Product()
{
    current = this;
    // By default every record converts into the minimal case for its policy and reports success.
    ON_CALL(converter, Convert(_, _, _, _)).WillByDefault(Invoke([](qint32, qint32, const QString& record, QString& caseText) {
        caseText = caseFor(policyOfRecord(record));
        return qint32(0);
    }));
    // The remaining defaults let each template, import, report handout and save succeed, and
    // titles read "Report <code>"; tests can override any of them with their own expectations.
    ON_CALL(converter, SetTemplate(_, _)).WillByDefault(Return(0));
    ON_CALL(engine, Import(_, _, _)).WillByDefault(Return(0));
    ON_CALL(engine, HandOutReport(_)).WillByDefault(Return(true));
    ON_CALL(engine, ReportTitle(_)).WillByDefault(Invoke([](qint32 code) { return QStringLiteral("Report %1").arg(code); }));
    ON_CALL(report, Save(_, _, _)).WillByDefault(Return(true));
    // Registration comes after the defaults, so no scripted object can be created before its mocks
    // are set up.
    com::registerBuiltinClass(engineClass);
    com::registerBuiltinClass(converterClass);
}

Product::~Product()
{
    // The classes are removed by program id, and clearing current ends this Product's part in
    // later traces.
    com::unregisterBuiltinClass(engineClass.progId);
    com::unregisterBuiltinClass(converterClass.progId);
    current = nullptr;
}

}  // namespace scripted_product

#include "ScriptedProduct.moc"
