#pragma once
// A view: the window that shows a document inside its frame. Commands reach the view first,
// then its document.

#include "forms_viewer/framework/CCmdTarget.h"

#include <QWidget>

class CDC;
class CDocument;
class CMDIChildWnd;
class QPainter;
struct CPrintInfo;

class CView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    CView();

    // Makes the view's window inside its frame for a document; false when OnCreate fails.
    bool Create(CDocument* document, CMDIChildWnd* frame);
    // The same inside the frame of a document shown in place.
    bool Create(CDocument* document, class COleDocIPFrameWnd* frame);
    // Destroys the window: OnDestroy at once, then the view leaves its document.
    void DestroyWindow();

    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentFrame() const { return m_pFrame; }
    bool OnCmdMsg(unsigned id, CCmdUI* update) override;

    virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);

    // The framework's print: the print dialog, or none when direct (then on `printerName`, or the
    // current printer when that is empty), and the chosen pages through OnPrint, behind the
    // Printing box with the main window disabled. True when the job was delivered whole.
    bool OnFilePrint(bool direct, const QString& printerName = {});

protected:
    // 0, or -1 when the window cannot be made.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnSize(int width, int height);
    virtual void OnDraw(QPainter* painter) = 0;

    // The print loop's steps: preparation (which calls DoPreparePrinting; false ends the print),
    // the start with the printer's context, each page, and the end.
    virtual bool OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    // Draws the page through OnDraw.
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    // Takes the printer and pages from the print dialog, or the direct printer, and makes its
    // context; false, with nothing to print, when the dialog was cancelled or there is no printer.
    bool DoPreparePrinting(CPrintInfo* info);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // OnCreate, then the view joins its document; false when OnCreate fails.
    bool CreateFor(CDocument* document);

    CDocument* m_pDocument = nullptr;
    CMDIChildWnd* m_pFrame = nullptr;
};
