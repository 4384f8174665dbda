/*
 * Binds a class identifier to a document template and writes or removes that class for a file type
 * through shellreg.
 */
#include "forms_viewer/framework/COleTemplateServer.h"

#include "forms_viewer/framework/CMultiDocTemplate.h"

void COleTemplateServer::ConnectTemplate(const QUuid& classId, CMultiDocTemplate* docTemplate, bool multiInstance)
{
    m_clsid = classId;
    m_pDocTemplate = docTemplate;
    m_bMultiInstance = multiInstance;
    docTemplate->SetServerClassId(classId);
}

bool COleTemplateServer::UpdateRegistry(int appType, const shellreg::FileType& type) const
{
    // Writes nothing unless the type is the ActiveX-document one and ConnectTemplate has already
    // set a template.
    return appType == OAT_DOC_OBJECT_SERVER && m_pDocTemplate && shellreg::registerServer(type, m_clsid);
}

bool COleTemplateServer::Unregister(const shellreg::FileType& type) const
{
    return shellreg::unregisterAll(type, m_clsid);
}
