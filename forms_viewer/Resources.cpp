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
    return QStringLiteral("\nZoView\nZoView\nZoView Files (*.zdm)\n.zdm\nZoViewerSvr.Document\nZoView Document");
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
    return QStringLiteral(":/forms_viewer/icon%1.png").arg(resourceId);
}

QString toolBarImagePath(unsigned resourceId)
{
    return QStringLiteral(":/forms_viewer/toolbar%1.png").arg(resourceId);
}

QUuid documentClassId()
{
    return QUuid(QStringLiteral("{C334E0F3-7541-11D5-86A2-00C0F0484690}"));
}

namespace {

const MenuEntry kSeparator{};

MenuEntry editMenu()
{
    return {QStringLiteral("&Edit"),
            {{QStringLiteral("&Undo\tCtrl+Z"), ID_EDIT_UNDO},
             {QStringLiteral("C&lear\tCtrl+E"), ID_EDIT_CLEAR},
             kSeparator,
             {QStringLiteral("Cu&t\tCtrl+X"), ID_EDIT_CUT},
             {QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY},
             {QStringLiteral("&Paste\tCtrl+V"), ID_EDIT_PASTE}}};
}

MenuEntry viewMenu()
{
    return {QStringLiteral("&View"), {{QStringLiteral("&Toolbar"), ID_VIEW_TOOLBAR}, {QStringLiteral("&Status Bar"), ID_VIEW_STATUS_BAR}}};
}

MenuEntry helpMenu()
{
    return {QStringLiteral("&Help"),
            {{QStringLiteral("&Help Topics"), ID_HELP_FINDER}, kSeparator, {QStringLiteral("&About ZoViewerSvr..."), ID_APP_ABOUT}}};
}

}  // namespace

std::vector<MenuEntry> mainFrameMenu()
{
    return {{QStringLiteral("&File"),
             {{QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN},
              kSeparator,
              {QStringLiteral("P&rint Setup..."), ID_FILE_PRINT_SETUP},
              {QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT},
              kSeparator,
              {QStringLiteral("Recent File"), ID_FILE_MRU_FILE1},
              kSeparator,
              {QStringLiteral("E&xit"), ID_APP_EXIT}}},
            viewMenu(),
            helpMenu()};
}

std::vector<MenuEntry> documentMenu()
{
    return {{QStringLiteral("&File"),
             {{QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN},
              {QStringLiteral("&Close"), ID_FILE_CLOSE},
              {QStringLiteral("&Save\tCtrl+S"), ID_FILE_SAVE},
              {QStringLiteral("Save &As..."), ID_FILE_SAVE_AS},
              kSeparator,
              {QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT},
              {QStringLiteral("P&rint Setup..."), ID_FILE_PRINT_SETUP},
              kSeparator,
              {QStringLiteral("Recent File"), ID_FILE_MRU_FILE1},
              kSeparator,
              {QStringLiteral("E&xit"), ID_APP_EXIT}}},
            editMenu(),
            viewMenu(),
            {QStringLiteral("&Window"),
             {{QStringLiteral("&New Window"), ID_WINDOW_NEW},
              {QStringLiteral("&Cascade"), ID_WINDOW_CASCADE},
              {QStringLiteral("&Tile"), ID_WINDOW_TILE_HORZ},
              {QStringLiteral("&Arrange Icons"), ID_WINDOW_ARRANGE}}},
            helpMenu()};
}

std::vector<Accelerator> accelerators()
{
    return {{QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},      {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
            {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},     {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
            {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},     {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
            {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},      {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
            {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},     {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
            {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},    {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE}};
}

std::vector<ToolButton> toolBar()
{
    return {{QStringLiteral("New"), ID_FILE_NEW},
            {QStringLiteral("Open"), ID_FILE_OPEN},
            {QStringLiteral("Save"), ID_FILE_SAVE},
            {},
            {QStringLiteral("Cut"), ID_EDIT_CUT},
            {QStringLiteral("Copy"), ID_EDIT_COPY},
            {QStringLiteral("Paste"), ID_EDIT_PASTE},
            {},
            {QStringLiteral("Print"), ID_FILE_PRINT},
            {},
            {QStringLiteral("Previous page"), ID_PAGE_PREVIOUS},
            {QStringLiteral("Next page"), ID_PAGE_NEXT},
            {QStringLiteral("About"), ID_APP_ABOUT}};
}

std::vector<unsigned> indicators()
{
    return {0, 0xE701, 0xE702, 0xE703};
}

}  // namespace res
