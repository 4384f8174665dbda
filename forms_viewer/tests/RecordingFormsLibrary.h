/*
 * Registers itself with setFormsLibrary when constructed and clears that registration when
 * destroyed, so the code under test calls this object for as long as it lives. Each call becomes
 * one line of text: the call's name followed by its numbers, or by its strings where a call takes
 * them. The lines go into a single list that RecordingPrinterDC also writes to through note, so
 * one list holds both kinds of call in the order they happened. take returns that list and empties
 * it, and onPrintPage lets a test act in the middle of a print.
 */
#pragma once
// A forms library for tests: records every call with its arguments, in order, and answers
// with the values a test sets.

#include "forms_viewer/FormsLibrary.h"

#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class RecordingFormsLibrary : public FormsLibrary {
public:
    // Only one library can be registered at a time, and this destructor sets the registration back
    // to null whether or not this instance was still the one registered.
    RecordingFormsLibrary() { setFormsLibrary(this); }
    ~RecordingFormsLibrary() override { setFormsLibrary(nullptr); }

    std::int32_t openResult = 0;
    std::int32_t saveResult = 0;
    // The transcripts that tests expect end in "the reason", which comes from this value.
    QByteArray lastError = "the reason";
    std::uint16_t modified = 0;
    std::uint16_t currentPage = 1;
    // This value answers ufGetPageCount for every form handle, so every open document reports the
    // same count.
    std::uint16_t pageCount = 1;
    // The first form gets handle 100, which is why the expected calls read "ufPrintPage 100 1";
    // each later ufCreateForm gets the next number.
    UfForm nextHandle = 100;
    double pageWidth = 8.5;
    double pageHeight = 11;
    // Runs while a page prints.
    std::function<void(std::uint32_t page)> onPrintPage;

    UfForm ufCreateForm(QWidget*) override
    {
        record("ufCreateForm", nextHandle);
        return nextHandle++;
    }
    void ufPostCreate(UfForm form, std::uint32_t reserved) override { record("ufPostCreate", form, reserved); }
    void ufResizeForm(UfForm form) override { record("ufResizeForm", form); }
    void ufDestroyForm(UfForm form) override { record("ufDestroyForm", form); }
    void ufSetDataURL(UfForm form, const char* url) override
    {
        calls_.append(QStringLiteral("ufSetDataURL %1 %2").arg(form).arg(QString::fromLatin1(url)));
    }
    std::int32_t ufOpenForm(UfForm form, std::uint32_t reserved, const FormOpenInfo* info) override
    {
        // The directory and file name are put in brackets so that an empty one still shows in the
        // line, as "[]".
        calls_.append(QStringLiteral("ufOpenForm %1 %2 [%3] [%4]")
                          .arg(form)
                          .arg(reserved)
                          .arg(QString::fromUtf8(info->directory), QString::fromUtf8(info->fileName)));
        return openResult;
    }
    std::int32_t ufSaveForm(UfForm form, const char* path) override
    {
        calls_.append(QStringLiteral("ufSaveForm %1 %2").arg(form).arg(QString::fromUtf8(path)));
        return saveResult;
    }
    const char* ufGetLastError(UfForm form) override
    {
        record("ufGetLastError", form);
        return lastError.constData();
    }
    void ufValidate(UfForm form) override { record("ufValidate", form); }
    void ufGetModified(UfForm form, std::uint16_t* flag) override
    {
        record("ufGetModified", form);
        *flag = modified;
    }
    void ufClearInput(UfForm form) override { record("ufClearInput", form); }
    void ufUndo(UfForm form) override { record("ufUndo", form); }
    void ufCut(UfForm form) override { record("ufCut", form); }
    void ufCopy(UfForm form, std::uint32_t reserved) override { record("ufCopy", form, reserved); }
    void ufPaste(UfForm form, std::uint32_t reserved) override { record("ufPaste", form, reserved); }
    void ufGetCurrentPage(UfForm form, std::uint16_t* page) override
    {
        record("ufGetCurrentPage", form);
        *page = currentPage;
    }
    void ufGotoPage(UfForm form, std::uint32_t reserved, std::uint32_t page) override { record("ufGotoPage", form, reserved, page); }
    void ufGetPageCount(UfForm form, std::uint16_t* count) override
    {
        record("ufGetPageCount", form);
        *count = pageCount;
    }
    void ufGetPageSize(UfForm form, double* width, double* height) override
    {
        record("ufGetPageSize", form);
        *width = pageWidth;
        *height = pageHeight;
    }
    void ufGetPrintRect(UfForm form, UfRect* rect) override
    {
        record("ufGetPrintRect", form);
        *rect = UfRect{0, 0, int(pageWidth * 1440), -int(pageHeight * 1440)};
    }
    void ufPrintPage(UfForm form, QPainter* printer, std::uint32_t page) override
    {
        record("ufPrintPage", form, page);
        // The extra line comes after the ufPrintPage line, so a test comparing whole lists can see
        // that a page was printed without an active painter.
        if (!printer || !printer->isActive())
            calls_.append(QStringLiteral("(no painter)"));
        // This runs after the page is recorded; a test can use it to press Cancel in the Printing
        // box, and the call list will already hold that page.
        if (onPrintPage)
            onPrintPage(page);
    }
    std::int32_t ufSendUserMessage(UfForm form, std::uint32_t message, std::uint32_t first, std::uint32_t second) override
    {
        record("ufSendUserMessage", form, message, first, second);
        return 0;
    }

    // Keeps a call of another recorder among the library's, in order.
    void note(const QString& call) { calls_.append(call); }
    // The calls since the last take.
    QStringList take() { return std::exchange(calls_, {}); }

private:
    // The fold adds a space and each number in turn. For example, record("ufGotoPage", 100, 0, 3)
    // gives "ufGotoPage 100 0 3".
    template <typename... Numbers>
    void record(const char* name, Numbers... numbers)
    {
        QString line = QString::fromLatin1(name);
        ((line += u' ' + QString::number(numbers)), ...);
        calls_.append(line);
    }

    QStringList calls_;
};
