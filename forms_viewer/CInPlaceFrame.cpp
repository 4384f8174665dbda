/*
 * The in-place frame builds the resize bar and the drop target when it is created, and it puts the
 * toolbar into the host's frame while routing the toolbar's commands back here. Popup command
 * states are limited while an ActiveX document is active, and the frame's destruction ends the
 * program.
 */
#include "forms_viewer/CInPlaceFrame.h"

#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/COleServerDoc.h"

#include <QMainWindow>
#include <QMenu>

CInPlaceFrame::CInPlaceFrame() : COleDocIPFrameWnd(res::inPlaceMenu(), res::accelerators(res::IDR_SRVR_INPLACE))
{
    // Closing from here leaves the document to its host.
    OnCommand(afx::ID_FILE_CLOSE, [] {});
}

int CInPlaceFrame::OnCreate()
{
    // A base failure (-1) stops creation before the bars are built.
    if (COleDocIPFrameWnd::OnCreate() == -1)
        return -1;
    if (!m_wndResizeBar.Create(this))
        return -1;
    m_dropTarget.Register(this);
    return 0;
}

bool CInPlaceFrame::OnCreateControlBars(QMainWindow* containerFrame, QWidget*)
{
    // The toolbar sits in the host's window but its commands come here.
    m_wndToolBar.SetOwner(this);
    if (!m_wndToolBar.CreateEx(containerFrame)
        || !m_wndToolBar.LoadToolBar(res::toolBar(res::IDR_SRVR_INPLACE), res::toolBarImagePath(res::IDR_SRVR_INPLACE)))
        return false;
    m_wndToolBar.EnableDocking(containerFrame);
    // Brings the buttons' enabled states up to date before the toolbar is first shown.
    m_wndToolBar.OnUpdateCmdUI();
    return true;
}

void CInPlaceFrame::OnInitMenuPopup(QMenu* popup, int index, bool sysMenu)
{
    const auto* document = dynamic_cast<COleServerDoc*>(GetActiveDocument());
    // Returning early skips the base, so the popup's commands keep whatever state they had.
    if (document && document->GetActiveDocObjectServer() && !IsSubMenu(popup, GetInPlaceMenu()))
        return;
    COleDocIPFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CInPlaceFrame::OnDestroy()
{
    COleDocIPFrameWnd::OnDestroy();
    // Posting quit ends the event loop after the base has torn down the frame.
    PostQuitMessage(0);
}

bool IsSubMenu(const QMenu* menu, const QMenu* parentMenu)
{
    // Without an in-place menu, every popup counts as part of it.
    if (!parentMenu)
        return true;
    for (const QAction* item : parentMenu->actions()) {
        const QMenu* submenu = item->menu();
        // The search recurses, so a popup nested several levels deep still counts.
        if (submenu && (submenu == menu || IsSubMenu(menu, submenu)))
            return true;
    }
    return false;
}
