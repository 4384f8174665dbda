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

// With the file and the system's reason on a second line, when a file was at fault.
inline QString printFailedText(const QString& printerName, const QString& reason)
{
    const QString failed = QStringLiteral("Printing on \"%1\" failed; nothing was printed.").arg(printerName);
    return reason.isEmpty() ? failed : failed + u'\n' + reason;
}

}  // namespace afx
