#pragma once
// The viewer's main window on the desktop: menus, toolbar and status bar around its document
// windows; it opens the file names that later starts hand over and the files dropped on it.

#include "forms_viewer/framework/ControlBars.h"
#include "forms_viewer/framework/Frames.h"

#include <QByteArray>

class QStatusBar;

// What a later start hands over: dwData, and the file name's bytes (none: only raise).
struct COPYDATASTRUCT {
    quint32 dwData = 0;
    QByteArray lpData;
};

class CMainFrame : public CMDIFrameWnd {
    Q_OBJECT
public:
    CMainFrame();

    // Opens the handed-over file (an open document of that name is activated instead); true
    // when a document came back, or when no name came.
    bool OnCopyData(const COPYDATASTRUCT& record);
    // Brings the program to the front as a later start asks: its last active dialog, else this
    // window, restored when minimised. A hidden window stays hidden.
    void RaiseInstance();

    QStatusBar* m_wndStatusBar = nullptr;
    CToolBar m_wndToolBar;

protected:
    // The window is of the class the desktop's one instance is known by.
    bool PreCreateWindow() override;
    // The toolbar and the status bar with its panes.
    int OnCreate() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
