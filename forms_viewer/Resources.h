#pragma once
// The viewer's resources: numbers of its own commands and templates, its texts, its menus,
// accelerators and toolbar.

#include "forms_viewer/framework/Frames.h"

#include <QString>
#include <QUuid>
#include <vector>

namespace res {

inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDR_SRVR_INPLACE = 4;
inline constexpr unsigned IDR_SRVR_EMBEDDED = 5;
inline constexpr unsigned IDR_MAINFRAME = 128;
inline constexpr unsigned IDR_ZOVIEWTYPE = 129;
inline constexpr unsigned ID_CANCEL_EDIT_SRVR = 32769;
inline constexpr unsigned ID_PAGE_PREVIOUS = 32773;
inline constexpr unsigned ID_PAGE_NEXT = 32774;
inline constexpr unsigned IDS_PAGE_PREVIOUS_2 = 32775;
inline constexpr unsigned IDP_OLE_INIT_FAILED = 100;

// String 57344, the application title.
QString appTitle();
// A string of the program's own table (empty when it has none of that number).
QString string(unsigned stringId);
// The version of the program (its version block's file and product version).
QString version();
// String 129, the document template.
QString docTemplate();
QString errorSavingForm();
QString errorOpeningForm();

// The document type on the desktop.
QString documentMimeType();
// The PNG images of icon 128 (application) or 129 (document), and of toolbar 4 or 128 (its
// buttons' images side by side, 16 by 15 pixels each), as resource paths.
QString iconPath(unsigned resourceId);
QString toolBarImagePath(unsigned resourceId);

// The document class.
QUuid documentClassId();

std::vector<MenuEntry> inPlaceMenu();    // 4: with the two group dividers (top-level separators)
std::vector<MenuEntry> embeddedMenu();   // 5
std::vector<MenuEntry> mainFrameMenu();  // 128
std::vector<MenuEntry> documentMenu();   // 129
// Tables 4, 5 and 128 (menu 129 uses 128's).
std::vector<Accelerator> accelerators(unsigned resourceId = IDR_MAINFRAME);
// Toolbars 4 and 128.
std::vector<ToolButton> toolBar(unsigned resourceId = IDR_MAINFRAME);
// The status bar's panes: the message pane (0), then Caps Lock, Num Lock and Scroll Lock.
std::vector<unsigned> indicators();

}  // namespace res
