#pragma once
// The viewer program: its document template, main frame and recent files, and the file its
// command line names.

#include "forms_viewer/framework/CWinApp.h"

#include <QStringList>

class CZoViewerSvrApp : public CWinApp {
public:
    // The program's parameters, without the program name.
    explicit CZoViewerSvrApp(QStringList parameters);
    ~CZoViewerSvrApp() override;

    // False when the file of the command line did not open.
    bool InitInstance() override;

    // The file the command line names: the first parameter that is not a flag (a flag begins
    // with "-", or with "/" and has no other "/").
    static QString FileParameter(const QStringList& parameters);

private:
    QStringList m_parameters;
};
