/*
 * Implements the uf entry points over a process-wide map from handles to FormInstance, each
 * pairing a FormSession with the FormWindow that shows it. Every call first looks up its handle;
 * an unknown one returns early, fills zero or gives -1. Calls that need the window go through
 * withWindow, which also skips them once Qt has deleted the window with its host. Open and save
 * move bytes between files and the session through loadForm, writeZdm and saveForm, keeping
 * failure messages as lastError in the file system's encoding.
 */
#include "components/quorfil32/Quorfil32.h"

#include "components/quorfil32/FormFile.h"
#include "components/quorfil32/FormPainter.h"
#include "components/quorfil32/FormSession.h"
#include "components/quorfil32/FormWindow.h"
#include "components/quorfil32/ZdmFormat.h"

#include <QFile>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <map>
#include <memory>

namespace {

using namespace quorfil;

constexpr double TwipsPerInch = 1440.0;

struct FormInstance {
    FormSession session;
    QPointer<FormWindow> window;  // gone with its host window, whatever the handle does
    QByteArray dataUrl;
    // Kept per instance, so the pointer ufGetLastError returns stays valid until this field is
    // next assigned or the instance is erased.
    QByteArray lastError;
};

// Forms live on the user-interface thread, as their windows do.
struct Forms {
    // Each window holds a reference to the session in its instance, and unique_ptr keeps that
    // session at one address while the map changes.
    std::map<UfForm, std::unique_ptr<FormInstance>> byHandle;
    // Incremented before each use, so the first handle is 1 and 0 is never issued.
    UfForm lastHandle = 0;
};

Forms& forms()
{
    static Forms instance;
    return instance;
}

FormInstance* find(UfForm handle)
{
    const auto found = forms().byHandle.find(handle);
    return found == forms().byHandle.end() ? nullptr : found->second.get();
}

template <typename Action>
void withWindow(UfForm handle, Action action)
{
    // A null QPointer means the window is gone with its parent, while the session in the instance
    // lives on.
    if (FormInstance* form = find(handle); form && form->window)
        action(*form->window);
}

QString joinedPath(const FormOpenInfo& info)
{
    const QString directory = QFile::decodeName(info.directory ? info.directory : "");
    const QString name = QFile::decodeName(info.fileName ? info.fileName : "");
    if (directory.isEmpty())
        return name;
    // "forms/" and "forms" both join with "a.zdm" to give "forms/a.zdm"; an empty directory leaves
    // the bare name.
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

}  // namespace

UfForm ufCreateForm(QWidget* view)
{
    auto form = std::make_unique<FormInstance>();
    // The window has view as its Qt parent, so the host may delete it first; the QPointer then
    // reads null.
    form->window = new FormWindow(form->session, view);
    form->window->fitToParent();
    form->window->show();
    const UfForm handle = ++forms().lastHandle;
    forms().byHandle.emplace(handle, std::move(form));
    return handle;
}

void ufPostCreate(UfForm, std::uint32_t) {}

void ufResizeForm(UfForm form)
{
    withWindow(form, [](FormWindow& window) { window.fitToParent(); });
}

void ufDestroyForm(UfForm handle)
{
    const auto found = forms().byHandle.find(handle);
    if (found == forms().byHandle.end())
        return;
    // The window goes before the instance because it refers to the session inside it; a null
    // QPointer gives a null pointer, which delete ignores.
    delete found->second->window.data();
    forms().byHandle.erase(found);
}

void ufSetDataURL(UfForm handle, const char* url)
{
    if (FormInstance* form = find(handle))
        form->dataUrl = url ? QByteArray(url) : QByteArray();
}

std::int32_t ufOpenForm(UfForm handle, std::uint32_t, const FormOpenInfo* info)
{
    FormInstance* form = find(handle);
    if (!form || !info)
        return -1;
    // A failed read returns before replaceForm, so the session and window keep the form they had.
    ReadResult result = loadForm(joinedPath(*info));
    if (!result.form) {
        form->lastError = QFile::encodeName(result.error);
        return -1;
    }
    form->session.replaceForm(std::move(*result.form), std::move(result.source));
    if (form->window)
        form->window->showOpenedForm();
    return 0;
}

std::int32_t ufSaveForm(UfForm handle, const char* path)
{
    FormInstance* form = find(handle);
    if (!form || !path)
        return -1;
    const QString target = QFile::decodeName(path);
    if (form->session.form().pages.empty()) {
        form->lastError = QFile::encodeName(target + QLatin1String(": the form has no page"));
        return -1;
    }
    // When the session holds source bytes they are written as they are; otherwise writeZdm builds
    // bytes from the form and gives nothing when some text cannot be written as XML.
    const std::optional<QByteArray> written = form->session.source().isEmpty() ? writeZdm(form->session.form()) : form->session.source();
    if (!written) {
        form->lastError = QFile::encodeName(target + QLatin1String(": the form holds text that a form file cannot carry"));
        return -1;
    }
    const QByteArray& bytes = *written;
    // saveForm gives a message on failure; only when it gives none does the session learn the
    // bytes now on disk.
    if (const std::optional<QString> error = saveForm(bytes, target)) {
        form->lastError = QFile::encodeName(*error);
        return -1;
    }
    form->session.saved(bytes);
    return 0;
}

const char* ufGetLastError(UfForm handle)
{
    const FormInstance* form = find(handle);
    // An unknown handle gets an empty string literal, never a null pointer.
    return form ? form->lastError.constData() : "";
}

void ufValidate(UfForm form)
{
    withWindow(form, [](FormWindow& window) { window.commitTyping(); });
}

void ufGetModified(UfForm handle, std::uint16_t* modified)
{
    if (!modified)
        return;
    const FormInstance* form = find(handle);
    *modified = form && form->session.modified() ? 1 : 0;
}

void ufClearInput(UfForm handle)
{
    if (FormInstance* form = find(handle)) {
        // Typing still in the editor is stored first, so clearing and undoing also cover it.
        ufValidate(handle);
        form->session.clearInput();
        // The window then shows the session's values in place of what its editor held.
        withWindow(handle, [](FormWindow& window) { window.refreshValues(); });
    }
}

void ufUndo(UfForm handle)
{
    if (FormInstance* form = find(handle)) {
        ufValidate(handle);
        form->session.undo();
        withWindow(handle, [](FormWindow& window) { window.refreshValues(); });
    }
}

void ufCut(UfForm form)
{
    withWindow(form, [](FormWindow& window) { window.cut(); });
}

void ufCopy(UfForm form, std::uint32_t)
{
    withWindow(form, [](FormWindow& window) { window.copy(); });
}

void ufPaste(UfForm form, std::uint32_t)
{
    withWindow(form, [](FormWindow& window) { window.paste(); });
}

void ufGetCurrentPage(UfForm form, std::uint16_t* page)
{
    if (!page)
        return;
    *page = 0;
    // 0 was written first, so a missing form or window leaves 0.
    withWindow(form, [page](FormWindow& window) { *page = std::uint16_t(window.currentPage()); });
}

void ufGotoPage(UfForm form, std::uint32_t, std::uint32_t page)
{
    // The bound keeps the page within the 16 bits that ufGetCurrentPage reports; 0 is refused
    // because pages are 1-based.
    if (page > 0 && page <= 0xFFFF)
        withWindow(form, [page](FormWindow& window) { window.gotoPage(int(page)); });
}

void ufGetPageCount(UfForm handle, std::uint16_t* count)
{
    if (!count)
        return;
    const FormInstance* form = find(handle);
    *count = form ? std::uint16_t(form->session.form().pages.size()) : 0;
}

void ufGetPageSize(UfForm handle, double* width, double* height)
{
    const FormInstance* form = find(handle);
    if (width)
        *width = form ? form->session.form().width / TwipsPerInch : 0.0;
    if (height)
        *height = form ? form->session.form().height / TwipsPerInch : 0.0;
}

void ufGetPrintRect(UfForm handle, UfRect* rect)
{
    if (!rect)
        return;
    const FormInstance* form = find(handle);
    *rect = UfRect{0, 0, form ? form->session.form().width : 0, form ? -form->session.form().height : 0};
}

void ufPrintPage(UfForm handle, QPainter* printer, std::uint32_t page)
{
    const FormInstance* form = find(handle);
    // Pages are 1-based: 0 and pages past the count draw nothing.
    if (!form || !printer || !printer->device() || page == 0 || page > form->session.form().pages.size())
        return;
    // The scale is device pixels per twip, taken from the horizontal resolution for both axes: at
    // 600 dpi, 600 / 1440 ≈ 0.4167, so 1440 twips paint as 600 pixels, one inch.
    paintPage(*printer, form->session.form(), int(page) - 1, printer->device()->logicalDpiX() / TwipsPerInch, Surface::Paper);
}

std::int32_t ufSendUserMessage(UfForm form, std::uint32_t message, std::uint32_t, std::uint32_t)
{
    // Other messages are ignored, and every message returns 0.
    if (message == UFM_VIEWACTIVATED)
        withWindow(form, [](FormWindow& window) { window.activate(); });
    return 0;
}
