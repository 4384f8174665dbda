#pragma once
// The viewer's view: hosts the form window of its document's form, keeps it sized, and turns
// the edit, page and print commands into forms-library calls.

#include "components/quorfil32/Quorfil32.h"
#include "forms_viewer/framework/CView.h"

class CZoViewerSvrDoc;

class CZoViewerSvrView : public CView {
    Q_OBJECT
public:
    CZoViewerSvrView();

    CZoViewerSvrDoc* GetDocument() const;
    std::int32_t SendFormMessage(std::uint32_t message, std::uint32_t first, std::uint32_t second);
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
    // The form window's: a page shown whole, so that a document window opens, cascades and
    // tiles at a readable size.
    QSize sizeHint() const override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(int width, int height) override;
    void OnDraw(QPainter*) override {}
    bool OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC*, CPrintInfo*) override {}

private:
    UfForm DocumentForm() const;
    std::uint16_t CurrentPage() const;
    void OnCancelEditSrvr();
    void OnFilePrint();
    void OnPagePrevious();
    void OnPageNext();
    void OnUpdatePagePrevious(CCmdUI& update);
    void OnUpdatePageNext(CCmdUI& update);

    // The form this view made: the one it sizes and destroys, whatever form the document
    // addresses meanwhile.
    UfForm m_hOwnForm = 0;
};
