#include "forms_viewer/CRegCommandLineInfo.h"

void CRegCommandLineInfo::ParseParam(const QString& param, bool flag, bool last)
{
    // Emptied for every parameter, so that only a registration flag given last counts.
    m_strRegSwitch.clear();
    if (flag && (param.startsWith(QLatin1String("reg")) || param.startsWith(QLatin1String("REG")))) {
        m_strRegSwitch = QStringLiteral("REG");
        return;
    }
    CCommandLineInfo::ParseParam(param, flag, last);
}
