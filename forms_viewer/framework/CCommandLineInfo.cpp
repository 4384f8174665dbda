/*
 * Turns a command line's parameters, one at a time, into the fields of CCommandLineInfo.
 * ParseParam sends a flag to ParseParamFlag and any other parameter to ParseParamNotFlag, then
 * calls ParseLast for every parameter. Plain parameters fill the file name first, and only after a
 * "pt" flag do they fill the printer, driver and port names, in that order.
 */
#include "forms_viewer/framework/CCommandLineInfo.h"

void CCommandLineInfo::ParseParam(const QString& param, bool flag, bool last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const QString& param)
{
    // "Embedding", "Automation", "Unregister" and "Unregserver" match in any case, while "p", "pt"
    // and "dde" match only exactly; an unknown flag changes nothing.
    if (param.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
        m_bRunEmbedded = true;
    } else if (param.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
        m_bRunAutomated = true;
    } else if (param.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0
               || param.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
        m_nShellCommand = AppUnregister;
    } else if (param == QLatin1String("p")) {
        m_nShellCommand = FilePrint;
    } else if (param == QLatin1String("pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (param == QLatin1String("dde")) {
        m_nShellCommand = FileDDE;
        m_bShellRequest = true;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const QString& param)
{
    // A parameter with no free place is dropped: "a.zdm b.zdm" keeps only a.zdm, while "-pt a.zdm
    // P D X" fills the file, printer, driver and port.
    if (m_strFileName.isEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.isEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.isEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(bool last)
{
    // With "a.zdm" alone, FileNew becomes FileOpen; with "/p a.zdm" the command stays FilePrint
    // because it is no longer FileNew.
    if (last && m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
}

void ParseCommandLine(CCommandLineInfo& info, const QStringList& parameters)
{
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString& parameter = parameters[i];
        const bool flag = parameter.startsWith(u'-') || (parameter.startsWith(u'/') && parameter.count(u'/') == 1);
        // A flag loses its first character ("-pt" gives "pt"), and last is true only for the final
        // index.
        info.ParseParam(flag ? parameter.mid(1) : parameter, flag, i + 1 == parameters.size());
    }
}
