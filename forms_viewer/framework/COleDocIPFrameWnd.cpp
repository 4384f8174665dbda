/*
 * Implements the in-place frame. The constructor builds the shared menu from MenuEntry trees,
 * binds the View Toolbar command to the frame's first owned bar, and gives the widget a
 * margin-less grid layout that SetView fills. Menu, bar and key commands go through OnMenuCommand,
 * which routes them through OnCmdMsg to the frame, then the view, then the application, and
 * refreshes the owned bars. Owned bars are found by scanning all widgets for an "owner" property
 * equal to this frame. DestroyWindow acts once and deletes the frame later.
 */
#include "forms_viewer/framework/COleDocIPFrameWnd.h"

#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/ControlBars.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QThread>
#include <QToolBar>
#include <utility>

namespace {

void addMenuEntries(QMenu& menu, const std::vector<MenuEntry>& entries, COleDocIPFrameWnd* frame)
{
    // An entry with children becomes a recursive submenu, one with empty text becomes a separator,
    // and any other becomes an action that sends its id to OnMenuCommand.
    for (const MenuEntry& entry : entries) {
        if (!entry.items.empty())
            addMenuEntries(*menu.addMenu(entry.text), entry.items, frame);
        else if (entry.text.isEmpty())
            menu.addSeparator();
        else
            menu.addAction(commandAction(entry.text, entry.id, &menu, [frame](unsigned id) { frame->OnMenuCommand(id); }));
    }
}

}  // namespace

COleDocIPFrameWnd::COleDocIPFrameWnd(const std::vector<MenuEntry>& inPlaceMenu, std::vector<Accelerator> accelerators)
    : m_pMenuShared(std::make_unique<QMenu>()), m_accelerators(std::move(accelerators))
{
    addMenuEntries(*m_pMenuShared, inPlaceMenu, this);
    // The View menu's Toolbar: the frame's toolbar in the host.
    OnCommand(afx::ID_VIEW_TOOLBAR, [this] { OnBarCheck(ownedBars().value(0)); });
    OnUpdateCommandUI(afx::ID_VIEW_TOOLBAR, [this](CCmdUI& update) { OnUpdateControlBarMenu(ownedBars().value(0), update); });
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

COleDocIPFrameWnd::~COleDocIPFrameWnd() = default;

bool COleDocIPFrameWnd::Create(QWidget* containerDocWindow)
{
    setParent(containerDocWindow);
    // OnCreate fails when there is no parent, for example a null containerDocWindow; the frame
    // then destroys itself and the caller must not keep it.
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

int COleDocIPFrameWnd::OnCreate()
{
    return parentWidget() ? 0 : -1;
}

void COleDocIPFrameWnd::DestroyWindow()
{
    if (m_bDestroyed)
        return;
    // Set first, so any second call returns at once.
    m_bDestroyed = true;
    OnDestroy();
    if (m_pView)
        m_pView->DestroyWindow();
    hide();
    // The object lives on until the event loop runs, so callers up the stack may still touch it.
    deleteLater();
}

bool COleDocIPFrameWnd::OnCreateControlBars(QMainWindow*, QWidget*)
{
    return true;
}

void COleDocIPFrameWnd::OnInitMenuPopup(QMenu* popup, int, bool)
{
    if (popup)
        updateActions(popup->actions(), *this);
}

QList<QToolBar*> COleDocIPFrameWnd::ownedBars() const
{
    // A bar sits in the host's window, not in this one: its owner says whose it is.
    QList<QToolBar*> bars;
    // Each call makes one pass over every widget of the application.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* bar = qobject_cast<QToolBar*>(widget);
        if (bar && bar->property("owner").value<QObject*>() == this)
            bars.append(bar);
    }
    return bars;
}

void COleDocIPFrameWnd::ShowOwnedBars(bool show)
{
    if (show) {
        // std::exchange empties the list before the loop; a QPointer left null by a deleted bar is
        // skipped.
        for (const QPointer<QToolBar>& bar : std::exchange(m_hiddenBars, {})) {
            if (bar)
                bar->show();
        }
        return;
    }
    // A bar the user hid stays hidden when the interface comes back.
    for (QToolBar* bar : ownedBars()) {
        // Only visible bars are recorded: with bar A shown and bar B hidden by the user, showing
        // again brings back only A.
        if (!bar->isHidden()) {
            m_hiddenBars.append(bar);
            bar->hide();
        }
    }
}

void COleDocIPFrameWnd::SetView(CView* view)
{
    m_pView = view;
    // Cell 0,0 of the margin-less layout, so the view fills the frame.
    if (view)
        static_cast<QGridLayout*>(layout())->addWidget(view, 0, 0);
}

CView* COleDocIPFrameWnd::GetActiveView() const
{
    return m_pView;
}

CDocument* COleDocIPFrameWnd::GetActiveDocument() const
{
    return m_pView ? m_pView->GetDocument() : nullptr;
}

bool COleDocIPFrameWnd::OnCmdMsg(unsigned id, CCmdUI* update)
{
    // Short-circuits, so the first handler that takes the id stops the search.
    return CCmdTarget::OnCmdMsg(id, update) || (m_pView && m_pView->OnCmdMsg(id, update))
        || (AfxGetApp() && AfxGetApp()->OnCmdMsg(id, update));
}

void COleDocIPFrameWnd::OnMenuCommand(unsigned id)
{
    RouteCommand(*this, id);
    // The command may change what is enabled or checked, so the states of the bars' actions are
    // refreshed after it.
    for (QToolBar* bar : ownedBars())
        updateActions(bar->actions(), *this);
}

void COleDocIPFrameWnd::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence key(event->keyCombination());
    for (const Accelerator& accelerator : m_accelerators) {
        // The first matching accelerator wins, and an unmatched key goes to QWidget's default
        // handling.
        if (accelerator.key == key) {
            OnMenuCommand(accelerator.id);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PostQuitMessage(int exitCode)
{
    // Ending no loop must not leave the application quitting: a later loop would end at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}
