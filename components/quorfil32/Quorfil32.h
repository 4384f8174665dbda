#pragma once
// The forms library: forms opened from files, shown in a window of their own inside a host
// window, edited, paged through, saved and printed, each reached by an opaque handle.
//
// Handles are never reused; a zero or stale handle does nothing (getters fill 0, open and save
// give -1). Page numbers are 1-based. Paths are in the file system's encoding.

#include <cstdint>

class QPainter;
class QWidget;

using UfForm = std::uint32_t;

// What ufOpenForm is to read: the folder and the name of the file.
struct FormOpenInfo {
    const char* directory;   // no trailing separator; empty for a bare name
    const char* fileName;
    std::uint8_t reserved[144];  // zero
};

// A rectangle (left, top, right, bottom).
struct UfRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// The message that tells a form its view became the active one: the form takes the keyboard.
inline constexpr std::uint32_t UFM_VIEWACTIVATED = 0x805;

// A new empty form with its window as a child of `view`.
UfForm ufCreateForm(QWidget* view);
void ufPostCreate(UfForm form, std::uint32_t reserved);
// Fits the form's window to its host window.
void ufResizeForm(UfForm form);
void ufDestroyForm(UfForm form);

// The source URL of the form's next open.
void ufSetDataURL(UfForm form, const char* url);
// Reads the form from "directory/fileName": names ending ".rtf" or ".out" (any case) are
// imported, all others read as a ".zdm" form. 0, or -1 with the form unchanged and the reason
// kept for ufGetLastError. A successful open shows page 1 and clears the modified flag.
std::int32_t ufOpenForm(UfForm form, std::uint32_t reserved, const FormOpenInfo* info);
// Writes the form as ".zdm"; 0, or -1 with the old file intact and the reason kept.
std::int32_t ufSaveForm(UfForm form, const char* path);
// Why the form's last open or save failed (the file; the line of a format error), in the file
// system's encoding; valid until the next call for this form.
const char* ufGetLastError(UfForm form);
// Stores what is being typed into its field.
void ufValidate(UfForm form);
// 1 when a value changed since the form was opened or saved, else 0.
void ufGetModified(UfForm form, std::uint16_t* modified);

// Empties every field and check, as one edit.
void ufClearInput(UfForm form);
// Steps back one edit since the open.
void ufUndo(UfForm form);
// The focused field's selection, as plain text.
void ufCut(UfForm form);
void ufCopy(UfForm form, std::uint32_t reserved);
// Into the focused field, cut to its max.
void ufPaste(UfForm form, std::uint32_t reserved);

void ufGetCurrentPage(UfForm form, std::uint16_t* page);
// Shows a page; 0 and pages past the count are ignored.
void ufGotoPage(UfForm form, std::uint32_t reserved, std::uint32_t page);
void ufGetPageCount(UfForm form, std::uint16_t* count);
// In inches.
void ufGetPageSize(UfForm form, double* width, double* height);
// The page in twips as a printer maps them (y grows upward): 0, 0, width, -height.
void ufGetPrintRect(UfForm form, UfRect* rect);
// Draws a page on a printer's painter at true size from the paper's top left corner, at the
// printer's resolution: every item as the screen shows it, but no field frames.
void ufPrintPage(UfForm form, QPainter* printer, std::uint32_t page);

std::int32_t ufSendUserMessage(UfForm form, std::uint32_t message, std::uint32_t first, std::uint32_t second);
