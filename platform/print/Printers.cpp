/*
 * Lists the printers, either as the sub-folders of the folder named by an environment variable or
 * as Qt's print-system printers. It keeps the program's current printer in a mutex-guarded static.
 * Every lookup reads the list afresh through printers(), so printers added or removed between
 * calls are seen.
 */
#include "platform/print/Printers.h"

#include <QDir>
#include <QMutex>
#include <QPrinterInfo>

namespace print {

namespace {

struct Current {
    QMutex mutex;
    QString deviceName;
};

Current& current()
{
    static Current instance;
    return instance;
}

}  // namespace

QList<Printer> printers()
{
    QList<Printer> list;
    const QString root = qEnvironmentVariable("TANDREL_PRINTERS_DIR");
    if (!root.isEmpty()) {
        const QDir folder(root);
        // Listing by name makes the alphabetically first folder the default.
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            list.append({name, folder.filePath(name)});
        return list;
    }
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        list.append({name, {}});
    return list;
}

std::optional<Printer> findPrinter(const QString& deviceName)
{
    for (const Printer& printer : printers()) {
        if (printer.deviceName == deviceName)
            return printer;
    }
    return std::nullopt;
}

QString defaultPrinterName()
{
    const QList<Printer> list = printers();
    if (list.isEmpty())
        return {};
    // The print system's default is asked for only with print-system printers; an empty answer
    // falls back to the first printer.
    if (!list.first().isFolder()) {
        const QString systemDefault = QPrinterInfo::defaultPrinterName();
        if (!systemDefault.isEmpty())
            return systemDefault;
    }
    return list.first().deviceName;
}

QString currentPrinterName()
{
    QMutexLocker lock(&current().mutex);
    // A stored name that is empty or no longer found is replaced by the default, which is itself
    // empty when there is no printer.
    if (current().deviceName.isEmpty() || !findPrinter(current().deviceName))
        current().deviceName = defaultPrinterName();
    return current().deviceName;
}

bool setCurrentPrinter(const QString& deviceName)
{
    // The name is checked before the lock and stored exactly as given.
    if (!findPrinter(deviceName))
        return false;
    QMutexLocker lock(&current().mutex);
    current().deviceName = deviceName;
    return true;
}

void forgetCurrentPrinter()
{
    QMutexLocker lock(&current().mutex);
    current().deviceName.clear();
}

}  // namespace print
