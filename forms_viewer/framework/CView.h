#pragma once
// A view: the window that shows a document inside its frame. Commands reach the view first,
// then its document.

#include "forms_viewer/framework/CCmdTarget.h"

#include <QWidget>

class CDocument;
class CMDIChildWnd;
class QPainter;

class CView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    CView();

    // Makes the view's window inside its frame for a document; false when OnCreate fails.
    bool Create(CDocument* document, CMDIChildWnd* frame);
    // Destroys the window: OnDestroy at once, then the view leaves its document.
    void DestroyWindow();

    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentFrame() const { return m_pFrame; }
    bool OnCmdMsg(unsigned id, CCmdUI* update) override;

    virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);

protected:
    // 0, or -1 when the window cannot be made.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnSize(int width, int height);
    virtual void OnDraw(QPainter* painter) = 0;

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CDocument* m_pDocument = nullptr;
    CMDIChildWnd* m_pFrame = nullptr;
};
