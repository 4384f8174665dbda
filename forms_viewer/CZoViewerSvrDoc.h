#pragma once
// The viewer's document: a forms-library form reached by its handle, opened and saved through
// the library, with the save-as rules for imported documents and for documents that came
// through a moniker.

#include "components/quorfil32/Quorfil32.h"
#include "forms_viewer/framework/COleServerDoc.h"

#include <QByteArray>

class CZoViewerSvrDoc : public COleServerDoc {
public:
    CZoViewerSvrDoc();

    // The document's IPersistMoniker.
    class XPersistMoniker {
    public:
        explicit XPersistMoniker(CZoViewerSvrDoc& document) : document_(document) {}
        HRESULT GetClassID(QUuid* classId);
        HRESULT IsDirty();
        HRESULT Load(bool fullyAvailable, IMoniker* moniker, IBindCtx* bindContext, std::uint32_t mode);
        HRESULT Save(IMoniker* moniker, IBindCtx* bindContext, bool remember);
        HRESULT SaveCompleted(IMoniker* moniker, IBindCtx* bindContext);
        HRESULT GetCurMoniker(IMoniker** moniker);

    private:
        CZoViewerSvrDoc& document_;
    };

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& pathName) override;
    bool OnSaveDocument(const QString& pathName) override;
    bool IsModified() override;
    bool SaveModified() override;
    bool CanCloseFrame(CMDIChildWnd* frame) override;
    bool DoFileSave() override;
    void OnClose(std::uint32_t closeOption) override;
    HRESULT OnExecOleCmd(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output) override;
    std::unique_ptr<CDocObjectServer> GetDocObjectServer(IOleInPlaceSite* site) override;

    void OnFileSave();
    void OnFileSaveAs();

    UfForm m_hForm = 0;
    XPersistMoniker m_xPersistMoniker{*this};
    QByteArray m_strDataURL;  // ANSI
    bool m_bSaveAsFolderSet = false;

protected:
    COleServerItem* OnGetEmbeddedItem() override;

private:
    // Save As with the document's proposals; false when cancelled or failed, with the path name
    // as it was.
    bool SaveAs();
    // Raises the modified flag when the form says it changed.
    void TakeModifiedFromForm();
};
