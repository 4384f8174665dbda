#pragma once
// Printer device contexts for tests: each records its calls among a recording forms library's
// and draws its pages on an image; a named one can be made to fail its document.

#include "forms_viewer/framework/CDC.h"
#include "forms_viewer/tests/RecordingFormsLibrary.h"
#include "platform/print/Printers.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>

class RecordingPrinterDC : public CDC {
public:
    RecordingPrinterDC(RecordingFormsLibrary& library, QString deviceName, bool failEndDoc)
        : library_(library), deviceName_(std::move(deviceName)), failEndDoc_(failEndDoc), page_(850, 1100, QImage::Format_RGB32)
    {
        library_.note("CreateDC " + deviceName_);
    }
    ~RecordingPrinterDC() override { library_.note("DeleteDC"); }

    QString GetDeviceName() const override { return deviceName_; }
    bool ResetDC(QPageLayout::Orientation orientation) override
    {
        library_.note(orientation == QPageLayout::Landscape ? "ResetDC landscape" : "ResetDC portrait");
        return true;
    }
    bool StartDoc(const QString& docName, const QString& outputFile) override
    {
        library_.note("StartDoc " + docName + (outputFile.isEmpty() ? QString() : " into " + outputFile));
        return true;
    }
    bool StartPage() override
    {
        library_.note("StartPage");
        return painter_.begin(&page_);
    }
    bool EndPage() override
    {
        library_.note("EndPage");
        return painter_.end();
    }
    bool EndDoc() override
    {
        library_.note("EndDoc");
        return !failEndDoc_;
    }
    void AbortDoc() override { library_.note("AbortDoc"); }
    QString GetJobError() const override { return failEndDoc_ ? QStringLiteral("/printers/Office/Case.zdm.pdf: the reason") : QString(); }
    QPainter* GetPainter() override { return painter_.isActive() ? &painter_ : nullptr; }

    // Makes the contexts of the printers of platform/print (a name it does not know gives none);
    // the documents on `failingPrinter` are not delivered.
    static void install(RecordingFormsLibrary& library, const QString& failingPrinter = {});

private:
    RecordingFormsLibrary& library_;
    QString deviceName_;
    bool failEndDoc_;
    QImage page_;
    QPainter painter_;
};

// A test's printers: folders of these names in its printers folder, whose jobs recording
// contexts take; platform/print's contexts and the default printer come back at the end.
class RecordingPrinters {
public:
    RecordingPrinters(const testing_support::TestEnvironment& env, RecordingFormsLibrary& library, const QStringList& names)
    {
        for (const QString& name : names)
            QDir(env.printersFolder()).mkpath(name);
        RecordingPrinterDC::install(library);
    }
    RecordingPrinters(const RecordingPrinters&) = delete;
    RecordingPrinters& operator=(const RecordingPrinters&) = delete;
    ~RecordingPrinters()
    {
        SetPrinterDCFactory({});
        print::setCurrentPrinter(print::defaultPrinterName());
    }
};

inline void RecordingPrinterDC::install(RecordingFormsLibrary& library, const QString& failingPrinter)
{
    SetPrinterDCFactory([&library, failingPrinter](const QString& deviceName) -> std::unique_ptr<CDC> {
        if (!print::findPrinter(deviceName))
            return nullptr;
        return std::make_unique<RecordingPrinterDC>(library, deviceName, deviceName == failingPrinter);
    });
}
