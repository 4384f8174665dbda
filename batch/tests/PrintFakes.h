/*
 * Fake print component, report and form objects for the print job control tests: each invokable
 * member appends one formatted line to the process-wide list returned by calls() and answers from
 * the Script returned by script(). A test can set fields of script() before a run and compare
 * calls() with the lines it expects afterwards. installPrintComponent registers FakePrintComponent
 * under the program id, so creating that class yields a new fake. The form tree runs from
 * FakeFormControl.Forms to FakeForms (Count, one-based Item) to each FakeForm (Pages.Count,
 * PrintEntireForm). Nothing here clears the log or resets the script, so both carry over from one
 * test to the next unless a test resets them.
 */
#pragma once
// For the print job control tests: a scripted print component, report object and form objects
// that record each call as one line in a shared log.

#include "platform/com/Com.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace print_fakes {

// A function-local static inside an inline function, so every file that includes this header
// appends to one shared list, created on first use.
inline QStringList& calls()
{
    static QStringList log;
    return log;
}

inline QString listText(const QVariant& value)
{
    // Gives "3;A,5;B" for the list {"3;A", "5;B"}, and empty text when the value does not convert
    // to a string list.
    return value.toStringList().join(QLatin1Char(','));
}

// What the scripted print component answers.
struct Script {
    // Returned by GetPrinterSelInfo as the chosen device context; 0 by default.
    qint32 selectedDC = 0;
    QString settings;
    qint32 flagsBack = -1;      // -1: the flags stay as passed
    // Returned by StartPrint as the job number; EndPrint returns delivered.
    qint32 jobNumber = 1;
    bool delivered = true;
    QString saveFileName;
};

inline Script& script()
{
    static Script instance;
    return instance;
}

class FakePrintComponent : public QObject {
    Q_OBJECT
public:
    // The log line shows flags, pageCount and defaultPrinter as the caller passed them, before any
    // of them is written. settings is always overwritten, while pageCount and defaultPrinter are
    // never changed.
    Q_INVOKABLE qint32 GetPrinterSelInfo(QString& settings, qint32& flags, qint32& pageCount, qint32& defaultPrinter)
    {
        calls().append(QStringLiteral("GetPrinterSelInfo %1 %2 %3").arg(flags).arg(pageCount).arg(defaultPrinter));
        settings = script().settings;
        if (script().flagsBack >= 0)
            flags = script().flagsBack;
        return script().selectedDC;
    }
    Q_INVOKABLE qint32 StartPrint(qint32& hdc, QString& jobName, QString& outputFile)
    {
        // The output file is bracketed, so an empty name shows as "[]".
        calls().append(QStringLiteral("StartPrint %1 %2 [%3]").arg(hdc).arg(jobName, outputFile));
        return script().jobNumber;
    }
    Q_INVOKABLE bool EndPrint(qint32& hdc, qint32& job)
    {
        calls().append(QStringLiteral("EndPrint %1 %2").arg(hdc).arg(job));
        return script().delivered;
    }
    Q_INVOKABLE bool AbortPrint(qint32& hdc, qint32& job)
    {
        calls().append(QStringLiteral("AbortPrint %1 %2").arg(hdc).arg(job));
        // Always succeeds, as does DeleteDC.
        return true;
    }
    Q_INVOKABLE bool DeleteDC(qint32& hdc)
    {
        calls().append(QStringLiteral("DeleteDC %1").arg(hdc));
        return true;
    }
    Q_INVOKABLE QString GetSaveFileName(QString& extension)
    {
        calls().append(QStringLiteral("GetSaveFileName %1").arg(extension));
        return script().saveFileName;
    }
};

class FakeReport : public QObject {
    Q_OBJECT
public:
    qint32 pageCount = 4;
    qint32 cancel = 0;

    // Reports pageCount (4 unless a test changes it), whichever report is named.
    Q_INVOKABLE void GetTotalPageCount(QVariant report, qint32& count)
    {
        calls().append(QStringLiteral("GetTotalPageCount %1").arg(report.toString()));
        count = pageCount;
    }
    Q_INVOKABLE void PrintReportToDC(qint32& hdc, QVariant& reports, qint32& firstPage, qint32& lastPage,
                                     qint32& copies, qint32& collate, qint32& status, qint32& cancelled,
                                     qint32& reserved, qint32& toFile, QString& fileName, QString& printerName)
    {
        // Logs all twelve arguments in order, with the report list joined by commas and the file
        // and printer names bracketed.
        calls().append(QStringLiteral("PrintReportToDC %1 [%2] %3 %4 %5 %6 %7 %8 %9 %10 [%11] [%12]")
                           .arg(hdc).arg(listText(reports)).arg(firstPage).arg(lastPage).arg(copies).arg(collate)
                           .arg(status).arg(cancelled).arg(reserved).arg(toFile).arg(fileName).arg(printerName));
        // cancelled is the only argument written back; the default cancel of 0 lets the print run
        // on.
        cancelled = cancel;
    }
};

class FakePages : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 Count MEMBER count)
public:
    // Published to callers as the Count property.
    qint32 count = 0;
};

class FakeForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* Pages READ pages)
public:
    // The page count is stored in the owned FakePages, so callers read it through Pages.Count.
    explicit FakeForm(QString name, qint32 pageCount) : name_(std::move(name)) { pages_.count = pageCount; }
    QObject* pages() { return &pages_; }
    Q_INVOKABLE void PrintEntireForm(qint32& hdc, qint32& firstPage, qint32& lastPage, QString& addendum)
    {
        calls().append(QStringLiteral("PrintEntireForm %1 %2 %3 %4 [%5]").arg(name_).arg(hdc).arg(firstPage).arg(lastPage).arg(addendum));
    }

private:
    QString name_;
    FakePages pages_;
};

class FakeForms : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 Count READ count)
public:
    // Raw pointers that FakeForms never deletes; the test keeps each form alive for as long as the
    // control is used.
    QList<FakeForm*> forms;
    qint32 count() const { return qint32(forms.size()); }
    // One-based, so Item(1) is forms[0]; QList::value returns nullptr for 0 or any index past the
    // end.
    Q_INVOKABLE QObject* Item(qint32 index) { return forms.value(index - 1); }
};

class FakeFormControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* Forms READ formsObject)
public:
    FakeForms forms;
    QObject* formsObject() { return &forms; }
};

// Makes the scripted component the program's JubPrint.QuorPrint.
inline void installPrintComponent()
{
    // The factory builds a new FakePrintComponent on each creation of the class.
    com::registerBuiltinClass({QStringLiteral("JubPrint.QuorPrint"), QStringLiteral("{5B0C9E77-0D55-4C3B-9F3B-2C1B6F1F0A11}"),
                               [] { return new FakePrintComponent; }});
}

}  // namespace print_fakes
