/*
 * Drives the printer and save-file dialogs from the object's properties and writes an accepted
 * choice back into those properties, so callers read results as properties. On cancel, nothing
 * changes unless CancelError asks for the raise.
 */
#include "components/common_dialog/CommonDialog.h"

#include "platform/com/Com.h"
#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/PrinterDialog.h"
#include "platform/ui/SaveFileDialog.h"

CommonDialog::~CommonDialog() { print::deleteDC(hdc_); }

void CommonDialog::raiseCancel() const
{
    rt::raise(rt::err::DialogCancelled);
}

void CommonDialog::ShowPrinter()
{
    print::PrinterChoice initial;
    initial.copies = copies_;
    initial.collate = (flags_ & print::flags::Collate) != 0;
    initial.toFile = (flags_ & print::flags::PrintToFile) != 0;
    initial.allPages = (flags_ & print::flags::PageNumbers) == 0;
    // A page field of 0 means all pages, so the dialog is never offered a page below 1.
    initial.fromPage = std::max(fromPage_, 1);
    initial.toPage = std::max(toPage_, 1);
    const std::optional<print::PrinterChoice> choice = print::askPrinter(initial, 0, (flags_ & print::flags::NoPageNumbers) == 0);
    if (!choice) {
        if (cancelError_)
            raiseCancel();
        return;
    }
    // The old device context is released before the new one replaces it, so the object holds at
    // most one at a time.
    print::deleteDC(hdc_);
    hdc_ = print::createDC(choice->deviceName);
    flags_ = print::flagsWithChoice(flags_, *choice);
    copies_ = choice->copies;
    // Accepting all pages stores 0 in both fields, the same value the fields start with.
    fromPage_ = choice->allPages ? 0 : choice->fromPage;
    toPage_ = choice->allPages ? 0 : choice->toPage;
}

void CommonDialog::ShowSave()
{
    // Filter holds a bare extension: "pdf" becomes "pdf (*.pdf)"; an empty Filter passes no
    // filter.
    const QString filter = filter_.isEmpty() ? QString() : QStringLiteral("%1 (*.%1)").arg(filter_);
    const QString hostPath = ui::askSaveFileName({dialogTitle_, filter, defaultExt_, fileName_});
    if (hostPath.isEmpty()) {
        if (cancelError_)
            raiseCancel();
        return;
    }
    fileName_ = fs::toWindowsPath(hostPath);
}

void CommonDialog::registerBuiltin()
{
    com::registerBuiltinClass({CommonDialog::ProgId, CommonDialog::ClassId, [] { return new CommonDialog; }});
}
