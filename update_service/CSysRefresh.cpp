#include "update_service/CSysRefresh.h"

#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "update_service/FrmHelper.h"
#include "update_service/RestartPrompt.h"
#include "update_service/RunEnd.h"
#include "update_service/ServiceTiming.h"
#include "update_service/SetupPlayerRun.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QThread>
#include <QTimer>

namespace {

const QString CheckUpdates = QStringLiteral("CheckUpdates");

// The resume entry's name and command line; none unless the auto-run text holds "||".
struct AutoRun {
    explicit AutoRun(const QString& spec) : parts(spec.split(QStringLiteral("||"))) {}
    bool wanted() const { return parts.size() >= 2; }
    const QString& valueName() const { return parts[0]; }
    const QString& commandLine() const { return parts[1]; }

    QStringList parts;
};

// "VERSIONCHECK/LIST": the LIST children of the root, when the root is VERSIONCHECK.
QList<QDomElement> offeredVersions(const QDomDocument& document)
{
    QList<QDomElement> lists;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("VERSIONCHECK"))
        return lists;
    for (QDomElement list = root.firstChildElement(QStringLiteral("LIST")); !list.isNull();
         list = list.nextSiblingElement(QStringLiteral("LIST")))
        lists.append(list);
    return lists;
}

// The text of a child element, without surrounding white space; a missing element is a
// run-time error, as reading the text of nothing is.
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
    return !reboot.isNull() && reboot.text().trimmed() == QLatin1String("TRUE");
}

void setCheckUpdates(const QString& clientCode, int value)
{
    UniversalFunctions::SetValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode),
                                 CheckUpdates, int(registry::REG_DWORD), value);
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

}  // namespace

com::ClassInfo CSysRefresh::classInfo()
{
    return {QStringLiteral("SysRefresh.CSysRefresh"), QStringLiteral("{DEB1186F-6F52-44CC-B3D7-CC93B1ED0CEE}"),
            [] { return new CSysRefresh; }};
}

void CSysRefresh::StartService(QString sClientCode, QString sCurrentVersion, const QString& xmlText,
                               const QString& sAddAutoRunOnce)
{
    frmSplash::form().showStatus(XMLHttpDownload::GetSysTitle(sClientCode), QStringLiteral("Loading...  Please Wait..."));
    clientCode_ = sClientCode;
    version_ = sCurrentVersion;
    autoRunSpec_ = sAddAutoRunOnce;

    // A document that does not parse must not pass for one without offers: the run reports it.
    document_ = QDomDocument();
    documentError_.clear();
    QString message;
    int line = 0;
    int column = 0;
    if (!document_.setContent(xmlText, &message, &line, &column))
        documentError_ = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);

    FrmHelper::form().StartTimer(this);
}

void CSysRefresh::DoTimer()
{
    FrmHelper::form().Timer1->stop();
    const AutoRun autoRun(autoRunSpec_);
    try {
        if (!documentError_.isEmpty())
            throw rt::RuntimeError(rt::err::InvalidProcedureCall, documentError_);
        const QList<QDomElement> lists = offeredVersions(document_);
        if (autoRun.wanted()) {
            setCheckUpdates(clientCode_, 1);
            XMLHttpDownload::SetRunOnce(registry::HKEY_LOCAL_MACHINE, autoRun.valueName(), autoRun.commandLine());
        }

        qint32 result = 0;
        QString failureText;
        for (const QDomElement& list : lists) {
            version_ = childText(list, QStringLiteral("VERSION"));
            const QString baseText = QStringLiteral("Error occurred during upgrade to version ") + version_ + QLatin1String("\r\n");
            const QString installationUrl = childText(list, QStringLiteral("LOADURL"));
            frmSplash::form().showStatus(XMLHttpDownload::GetSysTitle(clientCode_),
                                         QStringLiteral("Upgrade to Version ") + version_);
            QThread::msleep(sysrefresh::timing().pause.count());
            result = RunSetupPlayer(installationUrl);
            if (result != 0) {
                failureText = baseText + SetupPlayerRun::PlayerFailureText(result, installationUrl);
                break;
            }
            if (endsRunAfter(list))
                break;
        }
        if (frmSplash::isLoaded() && frmSplash::form().isVisible())
            frmSplash::unload();

        if (result == 0) {
            sysrefresh::ShowRestartPrompt();
            sysrefresh::noteRunEnd(sysrefresh::ExitRestartPrompt);
            return;
        }
        showError(clientCode_, failureText + QLatin1String("\r\nUpgrade aborted."));
        if (autoRun.wanted()) {
            setCheckUpdates(clientCode_, 0);
            XMLHttpDownload::ClearRunOnce(registry::HKEY_LOCAL_MACHINE, autoRun.valueName());
        }
        sysrefresh::noteRunEnd(sysrefresh::ExitInstallFailed);
    } catch (const rt::RuntimeError& error) {
        // Nothing is undone: a resume entry already written is what resumes the run.
        showError(clientCode_, QStringLiteral("error occurred in SysRefresh: ") + error.description());
        sysrefresh::noteRunEnd(sysrefresh::ExitRuntimeError);
    }
}

qint32 CSysRefresh::RunSetupPlayer(const QString& installationUrl)
{
    SetupPlayerRun::PlayerWait wait;
    wait.unloadSplash = [] { frmSplash::unload(); };
    wait.pollInterval = sysrefresh::timing().pause;
    return SetupPlayerRun::RunSetupPlayer(installationUrl, clientCode_, version_, wait);
}
