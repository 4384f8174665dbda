#pragma once
// What frames put around a view: command actions for menus and toolbars, a toolbar that belongs
// to one frame wherever its window sits, the resize bar of an object shown in place, and the
// drop target that registers a window for drops.

#include "forms_viewer/framework/Frames.h"

#include <QPointer>
#include <QToolBar>
#include <functional>

class CCmdTarget;
class CCmdUI;
class QAction;

// An action for a command: its status-bar prompt and tooltip from the program's strings, the
// command number as its data; `run` gets the number when it is triggered.
QAction* commandAction(const QString& text, unsigned id, QObject* parent, std::function<void(unsigned)> run);
// Enables and checks an action as its command's update handler through `target` says.
void updateAction(QAction& action, CCmdTarget& target);
// The same for each command among `actions` (separators and submenus have none).
void updateActions(const QList<QAction*>& actions, CCmdTarget& target);

// The View menu's bars: a bar is shown or hidden, and checked when shown (disabled when there is
// no such bar).
void OnBarCheck(QWidget* bar);
void OnUpdateControlBarMenu(QWidget* bar, CCmdUI& update);

// A toolbar window owned by a frame: it may sit in another program's frame window, and its
// commands and their states come from its owner. It goes with this object.
class CToolBar {
public:
    CToolBar() = default;
    CToolBar(const CToolBar&) = delete;
    CToolBar& operator=(const CToolBar&) = delete;
    ~CToolBar();

    // The target its buttons' commands go to.
    void SetOwner(CCmdTarget* owner) { m_pOwner = owner; }
    // Makes the window in `parent`; false without a parent.
    bool CreateEx(QMainWindow* parent);
    // Adds the buttons, each with its image (16 by 15 pixels, side by side in `image`, separators
    // having none). False when there is no window or its images cannot be read.
    bool LoadToolBar(const std::vector<ToolButton>& buttons, const QString& image);
    // Docks the bar on `frame`'s top side; every side is allowed.
    void EnableDocking(QMainWindow* frame);
    // Enables the buttons as the owner's update handlers say.
    void OnUpdateCmdUI();
    QToolBar* GetWindow() const { return m_pBar; }

private:
    QPointer<QToolBar> m_pBar;
    CCmdTarget* m_pOwner = nullptr;
};

// The frame of an object shown in place, by which the user resizes it.
class COleResizeBar {
public:
    COleResizeBar() = default;
    COleResizeBar(const COleResizeBar&) = delete;
    COleResizeBar& operator=(const COleResizeBar&) = delete;
    ~COleResizeBar();

    // Makes the bar in the corner of `parent` (below its contents when they are laid out in a
    // grid); false without a parent.
    bool Create(QWidget* parent);
    QWidget* GetWindow() const { return m_pGrip; }

private:
    QPointer<QWidget> m_pGrip;
};

// Registers a window as a drop target. Without handlers of its own, a drop target refuses
// every drop.
class COleDropTarget {
public:
    bool Register(QWidget* window);
};
