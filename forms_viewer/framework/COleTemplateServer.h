#pragma once
// The class factory of a document template: the class identifier its documents are served
// under, and that class's entries in the registry store.

#include "forms_viewer/framework/ShellRegistration.h"

#include <QUuid>

class CMultiDocTemplate;

// How the server is recorded: as a server of ActiveX documents.
inline constexpr int OAT_DOC_OBJECT_SERVER = 4;

class COleTemplateServer {
public:
    // One running program serves every object (multiInstance false).
    void ConnectTemplate(const QUuid& classId, CMultiDocTemplate* docTemplate, bool multiInstance);
    // Records the class for the file type; false when a write failed.
    bool UpdateRegistry(int appType, const shellreg::FileType& type) const;
    // Removes the file type and the class; false when not all could be removed.
    bool Unregister(const shellreg::FileType& type) const;

private:
    QUuid m_clsid;
    CMultiDocTemplate* m_pDocTemplate = nullptr;
    bool m_bMultiInstance = false;
};
