#pragma once
// A document template: makes a document of one class with its child frame and view, opens
// files into it, and keeps the documents it made.

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

class CDocument;
class CView;
class QWidget;

class CMultiDocTemplate {
public:
    // The parts of the template string: "\n"-separated, in this order.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    // `newFrame` makes each document window's frame.
    CMultiDocTemplate(unsigned resourceId, QString templateString, std::function<std::unique_ptr<CDocument>()> newDocument,
                      std::function<class CMDIChildWnd*(CDocument*)> newFrame, std::function<CView*()> newView);
    ~CMultiDocTemplate();

    unsigned GetResourceId() const { return m_nIDResource; }
    QString GetDocString(DocStringIndex index) const;

    // Opens a file (an absolute path) in a new document, or activates the document that has it
    // open. The frame and view are made first; when the document does not load they are removed
    // again and the result is null. An empty path makes a new document.
    CDocument* OpenDocumentFile(const QString& pathName);
    // Makes one more frame and view for a document; null when the view cannot be made.
    class CMDIChildWnd* CreateNewFrame(CDocument* document);

    const std::vector<std::unique_ptr<CDocument>>& GetDocuments() const { return m_docList; }
    // Deletes the document.
    void RemoveDocument(CDocument* document);

    // The frame class of the template's documents shown in place; it carries the in-place menu,
    // accelerators and toolbar.
    void SetServerInfo(std::function<class COleDocIPFrameWnd*()> newInPlaceFrame) { m_newInPlaceFrame = std::move(newInPlaceFrame); }
    // Makes an in-place frame with a new view of the document inside the host's document window;
    // null when the template has no such frame, or the frame or the view cannot be made.
    class COleDocIPFrameWnd* CreateOleFrame(QWidget* containerDocWindow, CDocument* document);

    // The class identifier of the class factory that serves this template's documents.
    void SetServerClassId(const QUuid& classId) { m_serverClassId = classId; }
    QUuid GetServerClassId() const { return m_serverClassId; }

private:
    unsigned m_nIDResource;
    QStringList m_strings;
    std::function<std::unique_ptr<CDocument>()> m_newDocument;
    std::function<class CMDIChildWnd*(CDocument*)> m_newFrame;
    std::function<CView*()> m_newView;
    std::function<class COleDocIPFrameWnd*()> m_newInPlaceFrame;
    std::vector<std::unique_ptr<CDocument>> m_docList;
    QUuid m_serverClassId;
    int m_untitledCount = 0;
};
