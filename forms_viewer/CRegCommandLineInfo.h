#pragma once
// The viewer's command line: the framework's parameters, and a last parameter "/reg..." that
// asks the program to register itself, show its window and end.

#include "forms_viewer/framework/CCommandLineInfo.h"

class CRegCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const QString& param, bool flag, bool last) override;
    QString& GetRegSwitch() { return m_strRegSwitch; }

    QString m_strRegSwitch;
};
