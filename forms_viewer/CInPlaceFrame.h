#pragma once
// The viewer's frame while a document is shown in place or as an ActiveX document in a host:
// the in-place toolbar in the host's frame window, the resize bar, and the end of the program
// when the activation ends.

#include "forms_viewer/framework/COleDocIPFrameWnd.h"
#include "forms_viewer/framework/ControlBars.h"

class CInPlaceFrame : public COleDocIPFrameWnd {
    Q_OBJECT
public:
    CInPlaceFrame();

    bool OnCreateControlBars(QMainWindow* containerFrame, QWidget* containerDocWindow) override;
    // A host's own popups get no command states while the document is an ActiveX document;
    // the in-place menu's popups always do.
    void OnInitMenuPopup(QMenu* popup, int index, bool sysMenu) override;

    CToolBar m_wndToolBar;
    COleDropTarget m_dropTarget;
    COleResizeBar m_wndResizeBar;

protected:
    int OnCreate() override;
    // Every activation's end ends the program, with all its documents.
    void OnDestroy() override;
};

// Whether `menu` is a submenu of `parentMenu` at any depth; true when there is no parent menu.
bool IsSubMenu(const QMenu* menu, const QMenu* parentMenu);
