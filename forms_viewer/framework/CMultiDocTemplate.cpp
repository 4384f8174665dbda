/*
 * Implements the template that makes and owns documents. The template string is split on newlines
 * once. OpenDocumentFile either activates a document already open on the same path, or appends a
 * new one to m_docList. For a new one it builds the frame and view through CreateNewFrame, then
 * creates or loads the document, and shows the frame only after that. RemoveDocument erases the
 * owning unique_ptr, which deletes the document.
 */
#include "forms_viewer/framework/CMultiDocTemplate.h"

#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/COleDocIPFrameWnd.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/Frames.h"

#include <QMdiArea>
#include <algorithm>

CMultiDocTemplate::CMultiDocTemplate(unsigned resourceId, QString templateString,
                                     std::function<std::unique_ptr<CDocument>()> newDocument,
                                     std::function<CMDIChildWnd*(CDocument*)> newFrame, std::function<CView*()> newView)
    : m_nIDResource(resourceId), m_strings(templateString.split(u'\n')), m_newDocument(std::move(newDocument)),
      m_newFrame(std::move(newFrame)), m_newView(std::move(newView))
{
}

CMultiDocTemplate::~CMultiDocTemplate() = default;

QString CMultiDocTemplate::GetDocString(DocStringIndex index) const
{
    // QStringList::value gives an empty string when out of range: "Form\nForm" has no filterExt
    // part, so that part reads as "".
    return m_strings.value(index);
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* document)
{
    CMDIFrameWnd* main = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
    CMDIChildWnd* frame = m_newFrame(document);
    // Without a main window the frame is not put into an MDI area.
    if (main)
        main->GetMdiArea()->addSubWindow(frame);
    CView* view = m_newView();
    frame->SetView(view);
    // When the view fails, it is detached from the frame before the frame is destroyed, and null
    // comes back.
    if (!view->Create(document, frame)) {
        frame->SetView(nullptr);
        frame->DestroyFrame();
        return nullptr;
    }
    frame->setWindowTitle(document->GetTitle());
    return frame;
}

COleDocIPFrameWnd* CMultiDocTemplate::CreateOleFrame(QWidget* containerDocWindow, CDocument* document)
{
    if (!m_newInPlaceFrame)
        return nullptr;
    COleDocIPFrameWnd* frame = m_newInPlaceFrame();
    if (!frame->Create(containerDocWindow))
        return nullptr;
    // The new view is created inside the frame, and a failing view takes the frame with it.
    if (!m_newView()->Create(document, frame)) {
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString& pathName)
{
    for (const std::unique_ptr<CDocument>& open : m_docList) {
        // An empty path never matches, so each File New makes another document.
        if (!pathName.isEmpty() && open->GetPathName() == pathName) {
            if (!open->GetViews().empty() && AfxGetApp() && AfxGetApp()->m_pMainWnd)
                AfxGetApp()->m_pMainWnd->MDIActivate(open->GetViews().front()->GetParentFrame());
            return open.get();
        }
    }
    m_docList.push_back(m_newDocument());
    CDocument* document = m_docList.back().get();
    document->m_pDocTemplate = this;
    CMDIChildWnd* frame = CreateNewFrame(document);
    if (!frame) {
        // No frame was made, so the document is deleted directly.
        RemoveDocument(document);
        return nullptr;
    }
    if (pathName.isEmpty()) {
        // The count rises for the template's whole life and is never lowered: "Form" gives
        // "Form1", then "Form2".
        document->SetTitle(GetDocString(docName) + QString::number(++m_untitledCount));
        if (!document->OnNewDocument()) {
            // OnCloseDocument destroys the frame and deletes the document through RemoveDocument,
            // so `document` must not be used afterwards.
            document->OnCloseDocument();
            return nullptr;
        }
    } else {
        if (!document->OnOpenDocument(pathName)) {
            document->OnCloseDocument();
            return nullptr;
        }
        // The path is set only after the file loaded.
        document->SetPathName(pathName);
    }
    // Sized once the document is loaded: the size the view asks for may depend on it.
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd)
        AfxGetApp()->m_pMainWnd->MDIShowNew(frame);
    else
        frame->show();
    return document;
}

void CMultiDocTemplate::RemoveDocument(CDocument* document)
{
    // Matches by address, so a pointer the template does not hold is ignored.
    const auto found = std::find_if(m_docList.begin(), m_docList.end(),
                                    [document](const std::unique_ptr<CDocument>& held) { return held.get() == document; });
    if (found != m_docList.end())
        m_docList.erase(found);
}
