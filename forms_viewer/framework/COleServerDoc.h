#pragma once
// A document that an OLE host can hold: commands from the host by OLE command number, the
// items the host embeds, and the class it was created by.

#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/Ole.h"

#include <QUuid>
#include <vector>

// One item of a document that a host shows (embedded or linked).
class CDocItem {
public:
    virtual ~CDocItem() = default;
};

class COleServerDoc : public CDocument {
public:
    // A host's command: the document's OnExecOleCmd first, then, when it answers E_NOTIMPL, the
    // OLE command maps of the document's view and of the document, which turn the OLE number into
    // a command routed through the view (OLECMDERR_E_NOTSUPPORTED when unmapped,
    // OLECMDERR_E_DISABLED when disabled).
    HRESULT ExecOleCommand(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output);
    virtual HRESULT OnExecOleCmd(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output);

    // Ends the in-place user interface; a document that is not active in place has none.
    void OnDeactivateUI(bool undoable);
    virtual void AddItem(CDocItem* item);
    // A host asks the object to close.
    virtual void OnClose(std::uint32_t closeOption);

    // The class identifier of the class factory the document was made by (null when none).
    QUuid GetFactoryClassId() const;

protected:
    std::vector<CDocItem*> m_docItemList;
};
