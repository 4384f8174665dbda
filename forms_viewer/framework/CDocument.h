#pragma once
// A document: its path and title, its modified flag, its views, and the save logic that asks
// for a file name, saves, and asks before unsaved changes are lost.

#include "forms_viewer/framework/CCmdTarget.h"

#include <QString>
#include <vector>

class CArchive;
class CMDIChildWnd;
class CMultiDocTemplate;
class CView;

class CDocument : public CCmdTarget {
public:
    CDocument();

    virtual bool OnNewDocument() = 0;
    virtual bool OnOpenDocument(const QString& pathName) = 0;
    virtual bool OnSaveDocument(const QString& pathName) = 0;
    // Destroys the document's frames and views and then the document itself.
    virtual void OnCloseDocument();
    // Stores the document's native data to the archive or loads it; the base has none.
    virtual void Serialize(CArchive&) {}

    virtual bool IsModified() { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // Asks whether to save a modified document: true when it may close.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(CMDIChildWnd* frame);
    // Saves to pathName, or asks for a name first when it is empty. With replace the document
    // takes the name it was saved under. False when cancelled or failed.
    virtual bool DoSave(const QString& pathName, bool replace = true);
    // Saves under the document's name, or asks for one when it has none or is read-only.
    virtual bool DoFileSave();

    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    virtual void SetPathName(const QString& pathName, bool addToRecentFiles = true);
    const QString& GetPathName() const { return m_strPathName; }
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }
    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    const std::vector<CView*>& GetViews() const { return m_viewList; }
    void AddView(CView* view);
    void RemoveView(CView* view);

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bRemember = true;
    CMultiDocTemplate* m_pDocTemplate = nullptr;

private:
    std::vector<CView*> m_viewList;
};
