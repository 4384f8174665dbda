/*
 * The main frame sets up the menus, toolbar, status panes and window title. It opens files that
 * reach it in two ways: as a file name handed over by a later start (OnCopyData, with
 * RaiseInstance bringing it forward), or as local files dropped on it. Opening is left to the
 * application object; this frame only passes the names on, and it does nothing when there is no
 * application object.
 */
#include "forms_viewer/CMainFrame.h"

#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CWinApp.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>

CMainFrame::CMainFrame() : CMDIFrameWnd(res::mainFrameMenu(), res::documentMenu(), res::accelerators())
{
    SetTitle(res::string(res::IDR_MAINFRAME));
    setWindowIcon(QIcon(res::iconPath(res::IDR_MAINFRAME)));
    // The starting size is 1000 by 800 pixels.
    resize(1000, 800);
}

bool CMainFrame::PreCreateWindow()
{
    // Set before the base creates the window, so the name is in place as the window is made.
    setObjectName(QStringLiteral("ZoViewerSvrClass"));
    return CMDIFrameWnd::PreCreateWindow();
}

int CMainFrame::OnCreate()
{
    if (CMDIFrameWnd::OnCreate() == -1)
        return -1;
    m_wndToolBar.SetOwner(this);
    // A toolbar that fails to create or load fails the whole frame with -1.
    if (!m_wndToolBar.CreateEx(this) || !m_wndToolBar.LoadToolBar(res::toolBar(), res::toolBarImagePath(res::IDR_MAINFRAME)))
        return -1;
    m_wndStatusBar = new QStatusBar;
    setStatusBar(m_wndStatusBar);
    // The message pane stretches; the lock-key panes stay empty: the keys' state cannot be read
    // portably.
    for (const unsigned indicator : res::indicators()) {
        // Entries of 0 get no pane.
        if (indicator == 0)
            continue;
        auto* pane = new QLabel(m_wndStatusBar);
        // Each pane is named after its indicator id in hex: an id of 0x1a gives "indicator1a".
        pane->setObjectName(QStringLiteral("indicator%1").arg(indicator, 0, 16));
        pane->setMinimumWidth(30);
        m_wndStatusBar->addPermanentWidget(pane);
    }
    m_wndToolBar.EnableDocking(this);
    UpdateCommandUI();
    return 0;
}

bool CMainFrame::OnCopyData(const COPYDATASTRUCT& record)
{
    // No bytes means nothing to open, only a raise, which counts as success.
    if (record.lpData.isEmpty())
        return true;
    // The bytes are decoded as a local file name; the result is false when no document came back
    // or when there is no application object.
    return AfxGetApp() && AfxGetApp()->OpenDocumentFile(QFile::decodeName(record.lpData)) != nullptr;
}

void CMainFrame::RaiseInstance()
{
    // A window that is hidden, for example while serving in place, stays hidden.
    if (!isVisible())
        return;
    // While a modal dialog runs, the dialog comes forward instead of the blocked frame.
    QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
}

namespace {

bool hasLocalFiles(const QMimeData* data)
{
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags that hold no local file are ignored, so the drop is refused.
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        // URLs that are not local files are skipped, and the drop is accepted even when no
        // document opened.
        if (url.isLocalFile() && AfxGetApp())
            AfxGetApp()->OpenDocumentFile(url.toLocalFile());
    }
    event->acceptProposedAction();
}
