#pragma once
// The forms library calls that the document and view make, behind one interface so that a
// test can stand a recording library in for the real one.

#include "components/quorfil32/Quorfil32.h"

class FormsLibrary {
public:
    virtual ~FormsLibrary() = default;

    virtual UfForm ufCreateForm(QWidget* view) = 0;
    virtual void ufPostCreate(UfForm form, std::uint32_t reserved) = 0;
    virtual void ufResizeForm(UfForm form) = 0;
    virtual void ufDestroyForm(UfForm form) = 0;
    virtual void ufSetDataURL(UfForm form, const char* url) = 0;
    virtual std::int32_t ufOpenForm(UfForm form, std::uint32_t reserved, const FormOpenInfo* info) = 0;
    virtual std::int32_t ufSaveForm(UfForm form, const char* path) = 0;
    virtual const char* ufGetLastError(UfForm form) = 0;
    virtual void ufValidate(UfForm form) = 0;
    virtual void ufGetModified(UfForm form, std::uint16_t* modified) = 0;
    virtual void ufClearInput(UfForm form) = 0;
    virtual void ufUndo(UfForm form) = 0;
    virtual void ufCut(UfForm form) = 0;
    virtual void ufCopy(UfForm form, std::uint32_t reserved) = 0;
    virtual void ufPaste(UfForm form, std::uint32_t reserved) = 0;
    virtual void ufGetCurrentPage(UfForm form, std::uint16_t* page) = 0;
    virtual void ufGotoPage(UfForm form, std::uint32_t reserved, std::uint32_t page) = 0;
    virtual void ufGetPageCount(UfForm form, std::uint16_t* count) = 0;
    virtual void ufGetPageSize(UfForm form, double* width, double* height) = 0;
    virtual void ufGetPrintRect(UfForm form, UfRect* rect) = 0;
    virtual void ufPrintPage(UfForm form, QPainter* printer, std::uint32_t page) = 0;
    virtual std::int32_t ufSendUserMessage(UfForm form, std::uint32_t message, std::uint32_t first, std::uint32_t second) = 0;
};

// The library in use: quorfil32, unless a test put another in its place.
FormsLibrary& formsLibrary();
// Puts a library in place of quorfil32 (null: quorfil32 again).
void setFormsLibrary(FormsLibrary* library);
