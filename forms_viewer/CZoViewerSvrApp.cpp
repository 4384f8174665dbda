#include "forms_viewer/CZoViewerSvrApp.h"

#include "forms_viewer/CZoViewerSvrDoc.h"
#include "forms_viewer/CZoViewerSvrView.h"
#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/Frames.h"

CZoViewerSvrApp::CZoViewerSvrApp(QStringList parameters) : CWinApp(res::appTitle()), m_parameters(std::move(parameters))
{
    // New opens nothing: a start without a file shows the empty main frame.
    OnCommand(afx::ID_FILE_NEW, [] {});
}

CZoViewerSvrApp::~CZoViewerSvrApp()
{
    CloseAllDocuments();
    delete m_pMainWnd;
}

QString CZoViewerSvrApp::FileParameter(const QStringList& parameters)
{
    for (const QString& parameter : parameters) {
        const bool flag = parameter.startsWith(u'-') || (parameter.startsWith(u'/') && parameter.count(u'/') == 1);
        if (!flag)
            return parameter;
    }
    return {};
}

bool CZoViewerSvrApp::InitInstance()
{
    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);
    auto docTemplate = std::make_unique<CMultiDocTemplate>(
        res::IDR_ZOVIEWTYPE, res::docTemplate(), [] { return std::make_unique<CZoViewerSvrDoc>(); },
        [] { return new CZoViewerSvrView; });
    docTemplate->SetServerClassId(res::documentClassId());
    AddDocTemplate(std::move(docTemplate));

    m_pMainWnd = new CMDIFrameWnd(res::mainFrameMenu(), res::documentMenu(), res::accelerators(), res::toolBar());
    m_pMainWnd->setWindowTitle(res::appTitle());
    m_pMainWnd->resize(1000, 800);

    const QString file = FileParameter(m_parameters);
    if (!file.isEmpty() && !OpenDocumentFile(file))
        return false;
    m_pMainWnd->show();
    return true;
}
