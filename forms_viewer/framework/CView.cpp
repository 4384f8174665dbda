/*
 * Binds a view widget to a frame and its document: Create and DestroyWindow join and part them,
 * commands try the view before the document, and Qt's resize and paint events reach OnSize and
 * OnDraw.
 */
#include "forms_viewer/framework/CView.h"

#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/COleDocIPFrameWnd.h"
#include "forms_viewer/framework/Frames.h"

#include <QPainter>
#include <QResizeEvent>

CView::CView() = default;

bool CView::Create(CDocument* document, CMDIChildWnd* frame)
{
    m_pFrame = frame;
    frame->setWidget(this);
    if (CreateFor(document))
        return true;
    m_pFrame = nullptr;
    return false;
}

bool CView::Create(CDocument* document, COleDocIPFrameWnd* frame)
{
    frame->SetView(this);
    if (CreateFor(document))
        return true;
    frame->SetView(nullptr);
    return false;
}

bool CView::CreateFor(CDocument* document)
{
    // The document is set before OnCreate so OnCreate can use GetDocument; the view joins the
    // document's list only after OnCreate succeeds.
    m_pDocument = document;
    if (OnCreate() == -1)
        return false;
    document->AddView(this);
    return true;
}

void CView::DestroyWindow()
{
    OnDestroy();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = nullptr;
    m_pFrame = nullptr;
    hide();
    // deleteLater defers the delete to the event loop, so the object outlives any of its calls
    // still running.
    deleteLater();
}

bool CView::OnCmdMsg(unsigned id, CCmdUI* update)
{
    return CCmdTarget::OnCmdMsg(id, update) || (m_pDocument && m_pDocument->OnCmdMsg(id, update));
}

void CView::OnActivateView(bool, CView*, CView*) {}

void CView::OnSize(int, int) {}

void CView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(&painter);
}
