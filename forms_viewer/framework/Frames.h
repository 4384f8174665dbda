#pragma once
// The windows of a multiple-document program: the main frame with its menus, toolbar and
// accelerators around an MDI area, and one child frame per document window inside it.

#include "forms_viewer/framework/CCmdTarget.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <map>
#include <vector>

class CDocument;
class CView;
class QMdiArea;
class QMenu;
class QToolBar;

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CMDIChildWnd(CDocument* document);

    CView* GetActiveView() const { return m_pView; }
    CDocument* GetActiveDocument() const { return m_pDocument; }
    void SetView(CView* view) { m_pView = view; }
    // Destroys the view at once and the frame window soon after.
    void DestroyFrame();
    bool OnCmdMsg(unsigned id, CCmdUI* update) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CDocument* m_pDocument;
    CView* m_pView = nullptr;
};

// A menu of a resource: a popup has items, a separator has neither text nor id.
struct MenuEntry {
    MenuEntry() = default;
    MenuEntry(QString itemText, unsigned commandId) : text(std::move(itemText)), id(commandId) {}
    MenuEntry(QString popupText, std::vector<MenuEntry> popupItems) : text(std::move(popupText)), items(std::move(popupItems)) {}

    QString text;
    unsigned id = 0;
    std::vector<MenuEntry> items;
};
struct Accelerator {
    QKeySequence key;
    unsigned id;
};
struct ToolButton {
    QString text;  // empty: a separator
    unsigned id = 0;
};

class CMDIFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    // The menu without a document and the one with a document; accelerators.
    CMDIFrameWnd(std::vector<MenuEntry> menuWithoutDocument, std::vector<MenuEntry> menuWithDocument,
                 const std::vector<Accelerator>& accelerators);
    ~CMDIFrameWnd() override;

    // Makes the window: PreCreateWindow, then OnCreate; false when either fails.
    bool LoadFrame();
    // The toolbar the View menu shows and hides (null when there is none).
    QToolBar* GetToolBar() const;

    QMdiArea* GetMdiArea() const { return m_pArea; }
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* frame);
    // Shows a new document window at its size hint, cut to fit the area and placed wholly inside
    // it (once this window shows, when it is hidden), and activates it.
    void MDIShowNew(CMDIChildWnd* frame);
    // The Window menu: Cascade stacks the windows, each offset and at its size hint, cut to fit
    // the area; Tile lays them side by side; Arrange Icons lines the minimised windows up along
    // the bottom of the area and moves no other.
    void MDICascade();
    void MDITile();
    void MDIIconArrange();
    bool OnCmdMsg(unsigned id, CCmdUI* update) override;
    // Runs a command from a menu, a button or a key, when it is enabled. Menus replaced while
    // it runs (its dialogs serve events, a file handed over among them) go once it is over.
    void OnMenuCommand(unsigned id);
    // Enables the menus' and toolbar's commands as their handlers say.
    void UpdateCommandUI();
    // Shows the menu of the document state and the recent files in it.
    void RebuildMenu();
    // The program's title, which the window's title begins with.
    void SetTitle(const QString& title);
    // The window's title: the program's, then " - " and the active document's title, unless its
    // window is maximized (the area then adds that window's title in brackets itself).
    void OnUpdateFrameTitle();

protected:
    virtual bool PreCreateWindow() { return true; }
    // 0, or -1 when the window cannot be made.
    virtual int OnCreate() { return 0; }
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void childActivated(QMdiSubWindow* window);
    // The size of the area's viewport.
    QSize areaSize() const;
    // Cuts a window that reaches past the area's right or bottom edge to end there.
    void fitInArea(QMdiSubWindow* window) const;
    // A new window at its size hint, cut to fit the area, and placed wholly inside it.
    void fitNew(QMdiSubWindow* window) const;
    void addMenuEntries(class QMenu* menu, const std::vector<MenuEntry>& entries);
    // The numbered list of document windows at the end of the Window menu.
    void addWindowList(class QMenu* menu);
    class QAction* commandAction(const QString& text, unsigned id, QObject* parent);
    void DeleteRetiredMenus();

    QMdiArea* m_pArea;
    QString m_strTitle;
    std::vector<MenuEntry> m_menuWithoutDocument;
    std::vector<MenuEntry> m_menuWithDocument;
    std::multimap<unsigned, class QAction*> m_menuActions;
    QList<QPointer<QMenu>> m_shownMenus;
    // Replaced while a command ran: kept until no command runs.
    QList<QPointer<QMenu>> m_retiredMenus;
    int m_nCommandDepth = 0;
    // Opened while this window was hidden, so that the area had no size yet.
    QList<QPointer<QMdiSubWindow>> m_unfitted;
    QPointer<CView> m_pActiveView;
};
