#pragma once
// What a program's command line asks for: the shell command (open, print, print to a named
// printer, a shell request, unregister), the file, and how the program was started.

#include <QString>
#include <QStringList>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing };

    virtual ~CCommandLineInfo() = default;

    // One parameter: a flag without its leading "/" or "-", or another parameter as it stands.
    virtual void ParseParam(const QString& param, bool flag, bool last);

    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    // The shell started the program to carry out an open or print request ("dde").
    bool m_bShellRequest = false;
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;

private:
    void ParseParamFlag(const QString& param);
    void ParseParamNotFlag(const QString& param);
    void ParseLast(bool last);
};

// Gives each parameter to the parser. A parameter is a flag when it begins with "-", or with
// "/" and holds no other "/" (so that "/home/u/a.zdm" is a file).
void ParseCommandLine(CCommandLineInfo& info, const QStringList& parameters);
