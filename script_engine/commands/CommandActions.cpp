#include "script_engine/commands/CommandActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/ScriptTitle.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/FolderActions.h"

#include <QRegularExpression>
#include <limits>

void ShowScriptMessage(const QString& text)
{
    ui::messageBox({ScriptTitle, text, ui::Buttons::Ok, ui::Icon::None});
}

qint32 RegNumberFromText(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^[ \t]*([+-]?)([0-9]+)[ \t]*$)"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch())
        rt::raise(rt::err::TypeMismatch);
    // Leading zeros never make a number too long to read.
    QString digits = match.captured(2);
    digits.remove(QRegularExpression(QStringLiteral("^0+(?=[0-9])")));
    bool ok = false;
    const qint64 magnitude = digits.size() <= 10 ? digits.toLongLong(&ok) : 0;
    const qint64 number = match.captured(1) == u'-' ? -magnitude : magnitude;
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        rt::raise(rt::err::Overflow);
    return static_cast<qint32>(number);
}

void DeleteFolderAtRunTime(const QString& folder)
{
    const QString noted = fs::currentFolder();
    if (DirExists(folder)) {
        fs::changeDrive(folder.at(0));
        fs::changeFolder(folder);
        DeleteTreeChecked(folder);
    }
    fs::changeDrive(noted.at(0));
    fs::changeFolder(noted);
}

void DeleteOneRegKey(const QString& keyPath)
{
    registry::deleteKey(registry::HKEY_LOCAL_MACHINE, keyPath);
}
