#pragma once
// The texts of the boxes that printing shows.

#include <QString>

namespace afx {

inline QString noPrinterText()
{
    return QStringLiteral("No printer is installed.");
}

inline QString unknownPrinterText(const QString& name)
{
    return QStringLiteral("There is no printer named \"%1\".").arg(name);
}

inline QString printFailedText(const QString& printerName)
{
    return QStringLiteral("Printing on \"%1\" failed; nothing was printed.").arg(printerName);
}

}  // namespace afx
