/*
 * Implements the MDI child and main frames. Menu items, toolbar buttons and shortcuts all reach
 * OnMenuCommand, which routes the command and then refreshes every action's state. OnCmdMsg tries
 * the active child first (its view, then its own handlers), then the frame, then the application.
 * The menu bar is rebuilt on each child activation, choosing the menu with or without a document;
 * menus it replaces while a command runs are kept until the outermost command ends. Closing a
 * child closes its document when it is that document's last view; closing the main frame first
 * asks to save all documents, then closes them.
 */
#include "forms_viewer/framework/Frames.h"

#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/ControlBars.h"
#include "forms_viewer/framework/RecentFileList.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <utility>

CMDIChildWnd::CMDIChildWnd(CDocument* document) : m_pDocument(document)
{
    // The frame is not deleted by closing; closeEvent decides, and DestroyFrame deletes it later.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CMDIChildWnd::DestroyFrame()
{
    if (m_pView)
        m_pView->DestroyWindow();
    m_pView = nullptr;
    m_pDocument = nullptr;
    // Taken out of the area before it is hidden and deleted, so the area no longer lists it.
    if (mdiArea())
        mdiArea()->removeSubWindow(this);
    hide();
    // Deferred: this may run from inside the frame's own event handling.
    deleteLater();
}

bool CMDIChildWnd::OnCmdMsg(unsigned id, CCmdUI* update)
{
    return (m_pView && m_pView->OnCmdMsg(id, update)) || CCmdTarget::OnCmdMsg(id, update);
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    // Always ignored, so the frame leaves only through DestroyFrame or the document's closing.
    event->ignore();
    if (!m_pDocument || !m_pDocument->CanCloseFrame(this))
        return;
    // One view or fewer: closing this frame closes the whole document; otherwise only this frame
    // goes.
    if (m_pDocument->GetViews().size() <= 1)
        m_pDocument->OnCloseDocument();
    else
        DestroyFrame();
}

CMDIFrameWnd::CMDIFrameWnd(std::vector<MenuEntry> menuWithoutDocument, std::vector<MenuEntry> menuWithDocument,
                           const std::vector<Accelerator>& accelerators)
    : m_pArea(new QMdiArea(this)), m_menuWithoutDocument(std::move(menuWithoutDocument)), m_menuWithDocument(std::move(menuWithDocument))
{
    setCentralWidget(m_pArea);
    for (const Accelerator& accelerator : accelerators) {
        auto* shortcut = new QShortcut(accelerator.key, this);
        const unsigned id = accelerator.id;
        // A key goes the same way as a menu item, so states are refreshed after it too.
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnMenuCommand(id); });
    }
    connect(m_pArea, &QMdiArea::subWindowActivated, this, &CMDIFrameWnd::childActivated);
    OnCommand(afx::ID_APP_EXIT, [this] { close(); });
    OnCommand(afx::ID_WINDOW_CASCADE, [this] { MDICascade(); });
    OnCommand(afx::ID_WINDOW_TILE_HORZ, [this] { MDITile(); });
    OnCommand(afx::ID_WINDOW_ARRANGE, [this] { MDIIconArrange(); });
    OnCommand(afx::ID_VIEW_TOOLBAR, [this] { OnBarCheck(GetToolBar()); });
    OnUpdateCommandUI(afx::ID_VIEW_TOOLBAR, [this](CCmdUI& update) { OnUpdateControlBarMenu(GetToolBar(), update); });
    // QMainWindow makes a status bar on first use, so only a frame that has one toggles it.
    OnCommand(afx::ID_VIEW_STATUS_BAR, [this] { OnBarCheck(findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)); });
    OnUpdateCommandUI(afx::ID_VIEW_STATUS_BAR, [this](CCmdUI& update) {
        OnUpdateControlBarMenu(findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly), update);
    });
    // No child is active yet, so this shows the menu without a document.
    RebuildMenu();
}

// The area's children go after this object: their activations must not reach it.
CMDIFrameWnd::~CMDIFrameWnd()
{
    disconnect(m_pArea, nullptr, this, nullptr);
}

bool CMDIFrameWnd::LoadFrame()
{
    return PreCreateWindow() && OnCreate() != -1;
}

QToolBar* CMDIFrameWnd::GetToolBar() const
{
    // Found by the name CToolBar::CreateEx gives its bar, and only among direct children, so only
    // a bar docked on this frame counts.
    return findChild<QToolBar*>(QStringLiteral("toolbar"), Qt::FindDirectChildrenOnly);
}

QAction* CMDIFrameWnd::commandAction(const QString& text, unsigned id, QObject* parent)
{
    return ::commandAction(text, id, parent, [this](unsigned command) { OnMenuCommand(command); });
}

void CMDIFrameWnd::addMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        if (!entry.items.empty()) {
            addMenuEntries(menu->addMenu(entry.text), entry.items);
        } else if (entry.text.isEmpty()) {
            menu->addSeparator();
        } else if (entry.id == afx::ID_FILE_MRU_FILE1 && AfxGetApp() && AfxGetApp()->m_pRecentFileList
                   && AfxGetApp()->m_pRecentFileList->GetSize() > 0) {
            const CRecentFileList& recent = *AfxGetApp()->m_pRecentFileList;
            for (int i = 0; i < recent.GetSize(); ++i) {
                QAction* action = commandAction(QStringLiteral("&%1 %2").arg(i + 1).arg(recent[i]), entry.id + unsigned(i), menu);
                menu->addAction(action);
                // A multimap, since the same command can appear in several menus.
                m_menuActions.emplace(entry.id + unsigned(i), action);
            }
        } else {
            QAction* action = commandAction(entry.text, entry.id, menu);
            menu->addAction(action);
            m_menuActions.emplace(entry.id, action);
        }
    }
}

void CMDIFrameWnd::RebuildMenu()
{
    // The shown menus are kept rather than deleted, as the running command may have come from one
    // of them.
    m_retiredMenus.append(std::exchange(m_shownMenus, {}));
    menuBar()->clear();
    // The old actions belonged to the retired menus, so their entries go too.
    m_menuActions.clear();
    const std::vector<MenuEntry>& menu = MDIGetActive() ? m_menuWithDocument : m_menuWithoutDocument;
    for (const MenuEntry& popup : menu) {
        QMenu* shown = menuBar()->addMenu(popup.text);
        m_shownMenus.append(shown);
        addMenuEntries(shown, popup.items);
        // The Window menu is the one with Cascade.
        if (std::any_of(popup.items.begin(), popup.items.end(), [](const MenuEntry& item) { return item.id == afx::ID_WINDOW_CASCADE; }))
            addWindowList(shown);
        // States are refreshed each time a menu opens.
        connect(shown, &QMenu::aboutToShow, this, &CMDIFrameWnd::UpdateCommandUI);
    }
    UpdateCommandUI();
    // Inside a command the retired menus wait; OnMenuCommand deletes them once the outermost
    // command is over.
    if (m_nCommandDepth == 0)
        DeleteRetiredMenus();
}

void CMDIFrameWnd::DeleteRetiredMenus()
{
    // Later, not now: a menu may be where the command that replaced it came from.
    for (const QPointer<QMenu>& menu : std::exchange(m_retiredMenus, {})) {
        // Null when the menu is already gone.
        if (menu)
            menu->deleteLater();
    }
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    return qobject_cast<CMDIChildWnd*>(m_pArea->activeSubWindow());
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* frame)
{
    m_pArea->setActiveSubWindow(frame);
}

bool CMDIFrameWnd::OnCmdMsg(unsigned id, CCmdUI* update)
{
    // The active document's handlers come first, so they take precedence over the frame's own.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, update))
        return true;
    return CCmdTarget::OnCmdMsg(id, update) || (AfxGetApp() && AfxGetApp()->OnCmdMsg(id, update));
}

void CMDIFrameWnd::OnMenuCommand(unsigned id)
{
    {
        ++m_nCommandDepth;
        // The guard lowers the depth however RouteCommand leaves. A command whose dialog runs
        // another command goes 1, 2, back to 1: only the outer call, at 0, deletes retired menus.
        const auto commandDone = qScopeGuard([this] { --m_nCommandDepth; });
        RouteCommand(*this, id);
    }
    UpdateCommandUI();
    if (m_nCommandDepth == 0)
        DeleteRetiredMenus();
}

void CMDIFrameWnd::UpdateCommandUI()
{
    for (auto& [id, action] : m_menuActions)
        updateAction(*action, *this);
    // Only bars docked directly on this frame are refreshed here.
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        updateActions(bar->actions(), *this);
}

void CMDIFrameWnd::addWindowList(QMenu* menu)
{
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    // No windows: no separator and no list.
    if (windows.isEmpty())
        return;
    menu->addSeparator();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(windows[i]->windowTitle()));
        action->setCheckable(true);
        action->setChecked(windows[i] == m_pArea->activeSubWindow());
        // The window may be closed before the item is chosen; the QPointer then reads null and
        // nothing happens.
        connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(windows[i])] {
            if (window)
                m_pArea->setActiveSubWindow(window);
        });
    }
}

void CMDIFrameWnd::SetTitle(const QString& title)
{
    m_strTitle = title;
    OnUpdateFrameTitle();
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
    const CMDIChildWnd* child = MDIGetActive();
    const CDocument* document = child ? child->GetActiveDocument() : nullptr;
    // Title "Forms" and document "Report" give "Forms - Report"; no document, or a maximized
    // child, gives just "Forms".
    setWindowTitle(document && !child->isMaximized() ? m_strTitle + QLatin1String(" - ") + document->GetTitle() : m_strTitle);
}

void CMDIFrameWnd::childActivated(QMdiSubWindow* window)
{
    auto* child = qobject_cast<CMDIChildWnd*>(window);
    // Unique, so activating the same child again does not stack connections; maximizing or
    // restoring it updates the title.
    if (child)
        connect(child, &QMdiSubWindow::windowStateChanged, this, &CMDIFrameWnd::OnUpdateFrameTitle, Qt::UniqueConnection);
    OnUpdateFrameTitle();
    CView* activated = child ? child->GetActiveView() : nullptr;
    CView* deactivated = m_pActiveView;
    // The old view hears of its deactivation before the new one of its activation; both get the
    // same pair. The QPointer makes a destroyed old view read as null, so it is not called.
    if (activated != deactivated) {
        m_pActiveView = activated;
        if (deactivated)
            deactivated->OnActivateView(false, activated, deactivated);
        if (activated)
            activated->OnActivateView(true, activated, deactivated);
    }
    // The active child decides which menu shows and what the Window list checks.
    RebuildMenu();
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event)
{
    CWinApp* app = AfxGetApp();
    // A cancelled save keeps the program open with every document as it was.
    if (app && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app)
        app->CloseAllDocuments();
    event->accept();
}
