/*
 * Supplies the viewer's fixed resources as code: texts looked up by id, resource paths for icons
 * and toolbar images, and menus, accelerator tables and toolbars rebuilt as fresh vectors on each
 * call. Small helper functions build the items that several menus share, so the four menus keep
 * the same wording and command ids. A default-constructed MenuEntry stands for a separator. The id
 * passed to accelerators and toolBar picks the in-place (4) or embedded (5) variant, and any other
 * id gets the main one.
 */
#include "forms_viewer/Resources.h"

#include "forms_viewer/framework/CommandIds.h"

namespace res {

using namespace afx;

QString appTitle()
{
    return QStringLiteral("ZoViewerSvr");
}

QString docTemplate()
{
    // Fields are separated by newlines and the first one is empty; among the rest are the file
    // filter "ZoView Files (*.zdm)" and the extension ".zdm".
    return QStringLiteral("\nZoView\nZoView\nZoView Files (*.zdm)\n.zdm\nZoViewerSvr.Document\nZoView Document");
}

QString string(unsigned stringId)
{
    // Several ids share one text: IDR_MAINFRAME and 57344 both give the title, and the two
    // previous-page ids give the same prompt. Any other id, for example 0, gives an empty string.
    switch (stringId) {
    case IDP_OLE_INIT_FAILED:
        return QStringLiteral("OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
    case IDR_MAINFRAME:
    case 57344:
        return appTitle();
    case IDR_ZOVIEWTYPE:
        return docTemplate();
    case ID_PAGE_PREVIOUS:
    case IDS_PAGE_PREVIOUS_2:
        // Two parts split by a newline, both the same here.
        return QStringLiteral("Previous page\nPrevious page");
    case ID_PAGE_NEXT:
        return QStringLiteral("Next page\nNext page");
    case ID_EDIT_CLEAR:
        return QStringLiteral("Clear all user-input data");
    default:
        return {};
    }
}

QString version()
{
    return QStringLiteral("1.21.0.6");
}

QString errorSavingForm()
{
    return QStringLiteral("Error saving form.");
}

QString errorOpeningForm()
{
    return QStringLiteral("Error opening form.");
}

QString documentMimeType()
{
    return QStringLiteral("application/x-zoview-document");
}

QString iconPath(unsigned resourceId)
{
    // Example: iconPath(129) gives ":/forms_viewer/icon129.png". The id is not checked, so an id
    // that has no image still yields a path.
    return QStringLiteral(":/forms_viewer/icon%1.png").arg(resourceId);
}

QString toolBarImagePath(unsigned resourceId)
{
    // Example: toolBarImagePath(4) gives ":/forms_viewer/toolbar4.png".
    return QStringLiteral(":/forms_viewer/toolbar%1.png").arg(resourceId);
}

QUuid documentClassId()
{
    return QUuid(QStringLiteral("{C334E0F3-7541-11D5-86A2-00C0F0484690}"));
}

namespace {

// Used wherever a separator goes, whether inside a menu or between top-level menus.
const MenuEntry kSeparator{};

// In item texts, & marks the mnemonic letter and the text after the tab is the shortcut shown
// beside the item.
MenuEntry undo() { return {QStringLiteral("&Undo\tCtrl+Z"), ID_EDIT_UNDO}; }
MenuEntry cut() { return {QStringLiteral("Cu&t\tCtrl+X"), ID_EDIT_CUT}; }
MenuEntry copy() { return {QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY}; }
MenuEntry paste() { return {QStringLiteral("&Paste\tCtrl+V"), ID_EDIT_PASTE}; }
MenuEntry open() { return {QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN}; }
MenuEntry print() { return {QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT}; }
MenuEntry printSetup() { return {QStringLiteral("P&rint Setup..."), ID_FILE_PRINT_SETUP}; }
MenuEntry recentFile() { return {QStringLiteral("Recent File"), ID_FILE_MRU_FILE1}; }
MenuEntry exitItem() { return {QStringLiteral("E&xit"), ID_APP_EXIT}; }
MenuEntry toolbarItem() { return {QStringLiteral("&Toolbar"), ID_VIEW_TOOLBAR}; }

MenuEntry editMenu()
{
    // Used by the document menu; the embedded menu builds its own Edit menu without Clear.
    return {QStringLiteral("&Edit"), {undo(), {QStringLiteral("C&lear\tCtrl+E"), ID_EDIT_CLEAR}, kSeparator, cut(), copy(), paste()}};
}

MenuEntry viewMenu()
{
    return {QStringLiteral("&View"), {toolbarItem(), {QStringLiteral("&Status Bar"), ID_VIEW_STATUS_BAR}}};
}

MenuEntry windowMenu()
{
    return {QStringLiteral("&Window"),
            {{QStringLiteral("&New Window"), ID_WINDOW_NEW},
             {QStringLiteral("&Cascade"), ID_WINDOW_CASCADE},
             {QStringLiteral("&Tile"), ID_WINDOW_TILE_HORZ},
             {QStringLiteral("&Arrange Icons"), ID_WINDOW_ARRANGE}}};
}

MenuEntry helpMenu()
{
    return {QStringLiteral("&Help"),
            {{QStringLiteral("&Help Topics"), ID_HELP_FINDER}, kSeparator, {QStringLiteral("&About ZoViewerSvr..."), ID_APP_ABOUT}}};
}

}  // namespace

std::vector<MenuEntry> inPlaceMenu()
{
    // Five top-level entries: Edit, a View menu holding only the toolbar toggle, the two group
    // dividers, then Help.
    return {editMenu(), {QStringLiteral("&View"), {toolbarItem()}}, kSeparator, kSeparator, helpMenu()};
}

std::vector<MenuEntry> embeddedMenu()
{
    // Where the document menu has Save and Save As, this File menu has Update and Save Copy As,
    // and it adds New and Print Preview.
    return {{QStringLiteral("&File"),
             {{QStringLiteral("&New\tCtrl+N"), ID_FILE_NEW},
              open(),
              {QStringLiteral("&Close"), ID_FILE_CLOSE},
              {QStringLiteral("&Update\tCtrl+S"), ID_FILE_UPDATE},
              {QStringLiteral("Save Copy &As..."), ID_FILE_SAVE_COPY_AS},
              kSeparator,
              print(),
              {QStringLiteral("Print Pre&view"), ID_FILE_PRINT_PREVIEW},
              printSetup(),
              kSeparator,
              recentFile(),
              kSeparator,
              exitItem()}},
            {QStringLiteral("&Edit"), {undo(), kSeparator, cut(), copy(), paste()}},
            viewMenu(),
            windowMenu(),
            helpMenu()};
}

std::vector<MenuEntry> mainFrameMenu()
{
    // The menu used with no document open has no Edit or Window menu, and Print Setup comes before
    // Print here.
    return {{QStringLiteral("&File"), {open(), kSeparator, printSetup(), print(), kSeparator, recentFile(), kSeparator, exitItem()}},
            viewMenu(),
            helpMenu()};
}

std::vector<MenuEntry> documentMenu()
{
    return {{QStringLiteral("&File"),
             {open(),
              {QStringLiteral("&Close"), ID_FILE_CLOSE},
              {QStringLiteral("&Save\tCtrl+S"), ID_FILE_SAVE},
              {QStringLiteral("Save &As..."), ID_FILE_SAVE_AS},
              kSeparator,
              print(),
              printSetup(),
              kSeparator,
              recentFile(),
              kSeparator,
              exitItem()}},
            editMenu(),
            viewMenu(),
            windowMenu(),
            helpMenu()};
}

std::vector<Accelerator> accelerators(unsigned resourceId)
{
    std::vector<Accelerator> table;
    // The in-place table gets none of the file or pane keys.
    if (resourceId != IDR_SRVR_INPLACE) {
        table = {{QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
                 {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
                 {QKeySequence(Qt::CTRL | Qt::Key_S), resourceId == IDR_SRVR_EMBEDDED ? ID_FILE_UPDATE : ID_FILE_SAVE},
                 {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
                 {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
                 {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE}};
    }
    const std::vector<Accelerator> shared = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},    {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},     {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},    {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},   {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_CONTEXT_HELP}, {QKeySequence(Qt::Key_F1), ID_HELP}};
    // Example counts: table 4 holds the 10 shared keys plus Escape, 11 entries; tables 5 and 128
    // hold 6 + 10 = 16.
    table.insert(table.end(), shared.begin(), shared.end());
    // Escape is bound only in place.
    if (resourceId == IDR_SRVR_INPLACE)
        table.push_back({QKeySequence(Qt::Key_Escape), ID_CANCEL_EDIT_SRVR});
    return table;
}

std::vector<ToolButton> toolBar(unsigned resourceId)
{
    const ToolButton cutButton{QStringLiteral("Cut"), ID_EDIT_CUT};
    const ToolButton copyButton{QStringLiteral("Copy"), ID_EDIT_COPY};
    const ToolButton pasteButton{QStringLiteral("Paste"), ID_EDIT_PASTE};
    const ToolButton printButton{QStringLiteral("Print"), ID_FILE_PRINT};
    const ToolButton previousButton{QStringLiteral("Previous page"), ID_PAGE_PREVIOUS};
    const ToolButton nextButton{QStringLiteral("Next page"), ID_PAGE_NEXT};
    const ToolButton aboutButton{QStringLiteral("About"), ID_APP_ABOUT};
    // In place there are no file buttons, only one {} gap, and About comes before the page
    // buttons: 8 entries. Every other id gets the 13-entry main toolbar.
    if (resourceId == IDR_SRVR_INPLACE)
        return {cutButton, copyButton, pasteButton, {}, printButton, aboutButton, previousButton, nextButton};
    return {{QStringLiteral("New"), ID_FILE_NEW},
            {QStringLiteral("Open"), ID_FILE_OPEN},
            {QStringLiteral("Save"), ID_FILE_SAVE},
            {},
            cutButton,
            copyButton,
            pasteButton,
            {},
            printButton,
            {},
            previousButton,
            nextButton,
            aboutButton};
}

std::vector<unsigned> indicators()
{
    return {0, 0xE701, 0xE702, 0xE703};
}

}  // namespace res
