#pragma once
// A document that an OLE host can hold: commands from the host by OLE command number, the
// items the host embeds, the class it was created by, and its showing in place in the host's
// window with an in-place frame.

#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/Ole.h"

#include <QPointer>
#include <QUuid>
#include <memory>
#include <vector>

class CDocObjectServer;
class COleDocIPFrameWnd;
class COleServerItem;
class IOleInPlaceSite;

// One item of a document that a host shows (embedded or linked).
class CDocItem {
public:
    virtual ~CDocItem() = default;
};

class COleServerDoc : public CDocument {
public:
    // Ends an activation still running and deletes the auto-delete items.
    ~COleServerDoc() override;
    // Ends an activation still running first: its view goes with the document.
    void OnCloseDocument() override;

    // A host's command: the document's OnExecOleCmd first, then, when it answers E_NOTIMPL, the
    // OLE command maps of the document's view and of the document, which turn the OLE number into
    // a command routed through the view (OLECMDERR_E_NOTSUPPORTED when unmapped,
    // OLECMDERR_E_DISABLED when disabled).
    HRESULT ExecOleCommand(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output);
    virtual HRESULT OnExecOleCmd(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output);

    // The item a host embeds: made by OnGetEmbeddedItem on first use, then kept.
    COleServerItem* GetEmbeddedItem();
    COleServerItem* GetEmbeddedItemIfAny() const { return m_pEmbeddedItem; }
    // The server through which a host holds the document as an ActiveX document in that site;
    // null when the document is none.
    virtual std::unique_ptr<CDocObjectServer> GetDocObjectServer(IOleInPlaceSite* site);
    // The server of the host holding the document as an ActiveX document, else null.
    CDocObjectServer* GetActiveDocObjectServer() const { return m_pDocObjectServer; }

    // Shows the document in the site's window in a new in-place frame of its template, with the
    // frame's bars in the host's frame window and its menu in the host; with an activation
    // running, shows its user interface again. False when the frame, its view or its bars
    // cannot be made.
    bool ActivateInPlace(IOleInPlaceSite* site);
    // Ends the in-place user interface (the bars and the menu leave the host); the document stays
    // shown. A document that is not active in place has none.
    void OnDeactivateUI(bool undoable);
    // Ends the activation: the in-place frame is destroyed.
    void DeactivateInPlace();
    COleDocIPFrameWnd* GetInPlaceFrame() const;

    virtual void AddItem(CDocItem* item);
    // A host asks the object to close.
    virtual void OnClose(std::uint32_t closeOption);

    // The class identifier of the class factory the document was made by (null when none).
    QUuid GetFactoryClassId() const;

protected:
    virtual COleServerItem* OnGetEmbeddedItem() = 0;

    std::vector<CDocItem*> m_docItemList;

private:
    friend class CDocObjectServer;

    COleServerItem* m_pEmbeddedItem = nullptr;
    CDocObjectServer* m_pDocObjectServer = nullptr;
    QPointer<COleDocIPFrameWnd> m_pInPlaceFrame;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
};
