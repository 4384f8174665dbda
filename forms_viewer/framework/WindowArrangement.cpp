// The main frame's document windows in its area: the size a window opens at, Cascade, Tile and
// Arrange Icons.

#include "forms_viewer/framework/Frames.h"

#include <QMdiArea>
#include <utility>

QSize CMDIFrameWnd::areaSize() const
{
    return m_pArea->viewport()->size();
}

void CMDIFrameWnd::fitInArea(QMdiSubWindow* window) const
{
    const QSize area = areaSize();
    window->resize(window->size().boundedTo(QSize(area.width() - window->x(), area.height() - window->y())));
}

void CMDIFrameWnd::fitNew(QMdiSubWindow* window) const
{
    const QSize area = areaSize();
    window->resize(window->sizeHint().boundedTo(area));
    // The area places a later window beside the others, mostly past its edge: it moves back as
    // far as it takes to lie wholly inside.
    window->move(qMax(0, qMin(window->x(), area.width() - window->width())),
                 qMax(0, qMin(window->y(), area.height() - window->height())));
}

void CMDIFrameWnd::MDIShowNew(CMDIChildWnd* frame)
{
    frame->show();
    if (isVisible())
        fitNew(frame);
    else
        m_unfitted.append(frame);
    MDIActivate(frame);
}

void CMDIFrameWnd::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The area has its size now: windows that opened before get theirs.
    for (const QPointer<QMdiSubWindow>& window : std::exchange(m_unfitted, {})) {
        if (window)
            fitNew(window);
    }
}

void CMDIFrameWnd::MDICascade()
{
    m_pArea->cascadeSubWindows();
    for (QMdiSubWindow* window : m_pArea->subWindowList())
        fitInArea(window);
}

void CMDIFrameWnd::MDITile()
{
    m_pArea->tileSubWindows();
}

void CMDIFrameWnd::MDIIconArrange()
{
    const QSize area = areaSize();
    // Left to right from the bottom left corner, a row higher when one is full.
    int left = 0;
    int top = area.height();
    bool rowStarted = false;
    for (QMdiSubWindow* window : m_pArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        if (!rowStarted || (left > 0 && left + window->width() > area.width())) {
            left = 0;
            top -= window->height();
            rowStarted = true;
        }
        window->move(left, top);
        left += window->width();
    }
}
