/*
 * Shared steps of both service classes. loadDocument runs a streaming depth check before handing
 * text to the DOM parser. offeredVersions, childText and endsRunAfter read offers from the loaded
 * tree. The remaining functions write CheckUpdates, show the error box, log failure reasons to
 * standard error and build the wait used while a player installs.
 */
#include "update_service/ServiceSteps.h"

#include "platform/error/RuntimeError.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "update_service/ServiceTiming.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QXmlStreamReader>
#include <cstdio>

namespace sysrefresh {

namespace {

QString atPlace(const QString& message, qint64 line, qint64 column)
{
    return QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
}

// Why the text nests its elements too deep; empty when it does not (or is not well-formed, which
// the parser then tells).
QString tooDeep(const QString& text)
{
    // A streaming pass counts depth without building a tree, so a hostile nesting costs only
    // linear time.
    QXmlStreamReader reader(text);
    int depth = 0;
    // After a parse error atEnd becomes true, so malformed text ends the loop with an empty result
    // and setContent reports the error.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The 65th nested start element triggers this, and the position reported is that
        // element's.
        if (token == QXmlStreamReader::StartElement && ++depth > MaxDocumentDepth)
            return atPlace(QStringLiteral("elements nested deeper than %1").arg(MaxDocumentDepth), reader.lineNumber(),
                           reader.columnNumber());
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return {};
}

}  // namespace

QString loadDocument(QDomDocument& document, const QString& text)
{
    // Reset first, so a refused or failed load never leaves an earlier document in place.
    document = QDomDocument();
    if (QString why = tooDeep(text); !why.isEmpty())
        return why;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, &message, &line, &column))
        return atPlace(message, line, column);
    return {};
}

QList<QDomElement> offeredVersions(const QDomDocument& document)
{
    QList<QDomElement> lists;
    const QDomElement root = document.documentElement();
    // A null document has an empty root tag name, so it also yields an empty list.
    if (root.tagName() != QLatin1String("VERSIONCHECK"))
        return lists;
    for (QDomElement list = root.firstChildElement(QStringLiteral("LIST")); !list.isNull();
         list = list.nextSiblingElement(QStringLiteral("LIST")))
        lists.append(list);
    return lists;
}

QString childText(const QDomElement& parent, const QString& name)
{
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        rt::raise(rt::err::ObjectNotSet);
    return child.text().trimmed();
}

bool endsRunAfter(const QDomElement& list)
{
    const QDomElement reboot = list.firstChildElement(QStringLiteral("REBOOT"));
    // Case-sensitive after trimming: "true" or "True" does not end the run.
    return !reboot.isNull() && reboot.text().trimmed() == QLatin1String("TRUE");
}

void setCheckUpdates(const QString& clientCode, int value)
{
    UniversalFunctions::SetValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode),
                                 QStringLiteral("CheckUpdates"), int(registry::REG_DWORD), value);
}

void showError(const QString& clientCode, const QString& text)
{
    ui::MessageBoxSpec box;
    box.title = XMLHttpDownload::GetSysTitle(clientCode);
    box.text = text;
    box.icon = ui::Icon::Critical;
    box.systemModal = true;
    ui::messageBox(box);
}

void reportFailureReason(const QString& reason)
{
    if (reason.isEmpty())
        return;
    // Converted to the local 8-bit encoding and written with an explicit size. The flush makes the
    // line appear before a following modal box blocks the thread.
    const QByteArray line = (QStringLiteral("SysRefresh: ") + reason + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

SetupPlayerRun::PlayerWait playerWait()
{
    SetupPlayerRun::PlayerWait wait;
    // Unloading is deferred to the player run, which calls this only once the installation has
    // opened.
    wait.unloadSplash = [] { frmSplash::unload(); };
    // Taken from timing(), so tests that shorten the pause also shorten the polling.
    wait.pollInterval = timing().pause;
    return wait;
}

}  // namespace sysrefresh
