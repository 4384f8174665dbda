/*
 * Routes every forms library call through one replaceable object. Quorfil32 forwards each virtual
 * call unchanged to the global quorfil32 function of the same name, and formsLibrary() hands out
 * whichever implementation current points at. A test installs its own with setFormsLibrary and
 * puts the real one back by passing null; calls made in between reach the test object only.
 */
#include "forms_viewer/FormsLibrary.h"

namespace {

// Adds nothing of its own: arguments and return values pass straight through, so what happens on a
// bad handle or a null pointer is whatever the global function does.
class Quorfil32 : public FormsLibrary {
public:
    UfForm ufCreateForm(QWidget* view) override { return ::ufCreateForm(view); }
    void ufPostCreate(UfForm form, std::uint32_t reserved) override { ::ufPostCreate(form, reserved); }
    void ufResizeForm(UfForm form) override { ::ufResizeForm(form); }
    void ufDestroyForm(UfForm form) override { ::ufDestroyForm(form); }
    void ufSetDataURL(UfForm form, const char* url) override { ::ufSetDataURL(form, url); }
    std::int32_t ufOpenForm(UfForm form, std::uint32_t reserved, const FormOpenInfo* info) override
    {
        return ::ufOpenForm(form, reserved, info);
    }
    std::int32_t ufSaveForm(UfForm form, const char* path) override { return ::ufSaveForm(form, path); }
    const char* ufGetLastError(UfForm form) override { return ::ufGetLastError(form); }
    void ufValidate(UfForm form) override { ::ufValidate(form); }
    void ufGetModified(UfForm form, std::uint16_t* modified) override { ::ufGetModified(form, modified); }
    void ufClearInput(UfForm form) override { ::ufClearInput(form); }
    void ufUndo(UfForm form) override { ::ufUndo(form); }
    void ufCut(UfForm form) override { ::ufCut(form); }
    void ufCopy(UfForm form, std::uint32_t reserved) override { ::ufCopy(form, reserved); }
    void ufPaste(UfForm form, std::uint32_t reserved) override { ::ufPaste(form, reserved); }
    void ufGetCurrentPage(UfForm form, std::uint16_t* page) override { ::ufGetCurrentPage(form, page); }
    void ufGotoPage(UfForm form, std::uint32_t reserved, std::uint32_t page) override { ::ufGotoPage(form, reserved, page); }
    void ufGetPageCount(UfForm form, std::uint16_t* count) override { ::ufGetPageCount(form, count); }
    void ufGetPageSize(UfForm form, double* width, double* height) override { ::ufGetPageSize(form, width, height); }
    void ufGetPrintRect(UfForm form, UfRect* rect) override { ::ufGetPrintRect(form, rect); }
    void ufPrintPage(UfForm form, QPainter* printer, std::uint32_t page) override { ::ufPrintPage(form, printer, page); }
    std::int32_t ufSendUserMessage(UfForm form, std::uint32_t message, std::uint32_t first, std::uint32_t second) override
    {
        return ::ufSendUserMessage(form, message, first, second);
    }
};

// One static instance for the whole run, so the default reference from formsLibrary() stays valid
// until the program ends.
Quorfil32 realLibrary;
// Starts at the real library, so calls work before any setFormsLibrary.
FormsLibrary* current = &realLibrary;

}  // namespace

FormsLibrary& formsLibrary()
{
    return *current;
}

void setFormsLibrary(FormsLibrary* library)
{
    // Only the pointer is kept: the caller keeps ownership, and its object must stay alive until
    // another replaces it or null restores realLibrary.
    current = library ? library : &realLibrary;
}
