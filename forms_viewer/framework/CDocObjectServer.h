#pragma once
// A document held by a host as an ActiveX document, and the host's side of it: what the host
// calls to show the document in its window with the document's user interface, to end that,
// and to send it commands; and what the host gives the document to sit in.

#include "forms_viewer/framework/Ole.h"

#include <QUuid>

class COleServerDoc;
class QMainWindow;
class QMenu;
class QWidget;

// The host's window for a document shown in place.
class IOleInPlaceSite {
public:
    virtual ~IOleInPlaceSite() = default;
    // The host's frame window, where the document's toolbars go; null when it has none.
    virtual QMainWindow* GetFrameWindow() = 0;
    // The window the document is shown in; null when there is none.
    virtual QWidget* GetDocumentWindow() = 0;
    // Shows the document's in-place menu among the host's own; null gives the host its own menu
    // back.
    virtual void SetMenu(QMenu* inPlaceMenu) = 0;
};

class CDocObjectServer {
public:
    CDocObjectServer(COleServerDoc* document, IOleInPlaceSite* site);
    CDocObjectServer(const CDocObjectServer&) = delete;
    CDocObjectServer& operator=(const CDocObjectServer&) = delete;
    ~CDocObjectServer();

    // Shows the document in the site's window with its user interface: E_FAIL when it cannot.
    HRESULT ActivateMe();
    // Ends the activation (the host deactivates the document or closes it).
    HRESULT InPlaceDeactivate();
    // A host's command, by its group and OLE command number.
    HRESULT Exec(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output);

private:
    friend class COleServerDoc;

    COleServerDoc* m_pDocument;
    IOleInPlaceSite* m_pSite;
};
