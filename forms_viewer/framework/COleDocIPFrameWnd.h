#pragma once
// The frame of a document shown in place inside a host's window: the view sits in it, its
// toolbars sit in the host's frame window and send their commands here, the host shows its
// in-place menu, and its accelerators work while it has the focus.

#include "forms_viewer/framework/CCmdTarget.h"
#include "forms_viewer/framework/Frames.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class CDocument;
class CView;
class QMainWindow;
class QMenu;
class QToolBar;

class COleDocIPFrameWnd : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    // The in-place menu (its top-level separators divide the groups of a host's menu) and the
    // accelerators.
    COleDocIPFrameWnd(const std::vector<MenuEntry>& inPlaceMenu, std::vector<Accelerator> accelerators);
    ~COleDocIPFrameWnd() override;

    // Makes the window inside the host's document window: OnCreate; false when it fails, the
    // window then being destroyed again.
    bool Create(QWidget* containerDocWindow);
    // Destroys the window: OnDestroy, then the view and the window go.
    void DestroyWindow();

    // Makes the frame's bars in the host's frame window; false fails the activation.
    virtual bool OnCreateControlBars(QMainWindow* containerFrame, QWidget* containerDocWindow);
    // A popup menu is about to show: the states of its commands are updated through this frame.
    virtual void OnInitMenuPopup(QMenu* popup, int index, bool sysMenu);

    // The menu a host shows while the in-place user interface is active.
    QMenu* GetInPlaceMenu() const { return m_pMenuShared.get(); }
    // Hides the user interface in the host (the bars this frame owns), or shows again the bars
    // that hiding it hid.
    void ShowOwnedBars(bool show);

    void SetView(CView* view);
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // The frame's own handlers first (a host's commands are the frame's before the document's),
    // then the view with its document, then the program.
    bool OnCmdMsg(unsigned id, CCmdUI* update) override;
    // Runs a command from the menu, a bar or a key, when it is enabled.
    void OnMenuCommand(unsigned id);

protected:
    // 0, or -1 when the window cannot be made: it has no host window to sit in.
    virtual int OnCreate();
    virtual void OnDestroy() {}
    void keyPressEvent(class QKeyEvent* event) override;

private:
    QList<QToolBar*> ownedBars() const;

    std::unique_ptr<QMenu> m_pMenuShared;
    std::vector<Accelerator> m_accelerators;
    QPointer<CView> m_pView;
    QList<QPointer<QToolBar>> m_hiddenBars;
    bool m_bDestroyed = false;
};

// Ends the program's event loop with that exit code; nothing when no loop runs.
void PostQuitMessage(int exitCode);
