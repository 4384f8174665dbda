/*
 * Runs updates for one client code. StartService shows the splash, keeps its arguments, parses the
 * document and arms the helper form's timer. DoTimer, on the tick, runs each offered version
 * through the setup player in document order. A parse failure is only recorded at start and is
 * raised at the tick, so it ends in the same error box as other run-time errors. version_ starts
 * as the current version given to StartService, and each offer overwrites it before the player
 * runs. failureReason_ receives the player's reason for the failure message.
 */
#include "update_service/CSysRefresh.h"

#include "platform/registry/Registry.h"
#include "update_service/FrmHelper.h"
#include "update_service/RestartPrompt.h"
#include "update_service/RunEnd.h"
#include "update_service/ServiceTiming.h"
#include "update_service/ServiceSteps.h"
#include "update_service/SetupPlayerRun.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"

#include <QThread>
#include <QTimer>

using namespace sysrefresh;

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
    autoRunText_ = sAddAutoRunOnce;

    // A document that does not parse must not pass for one without offers: the run reports it.
    documentError_ = loadDocument(document_, xmlText);

    FrmHelper::form().StartTimer(this);
}

void CSysRefresh::DoTimer()
{
    FrmHelper::form().Timer1->stop();
    const AutoRun autoRun(autoRunText_);
    try {
        // Raising the stored parse message here sends it to the catch below like any other
        // run-time error.
        if (!documentError_.isEmpty())
            throw rt::RuntimeError(rt::err::InvalidProcedureCall, documentError_);
        const QList<QDomElement> lists = offeredVersions(document_);
        // The check-updates setting and the RunOnce entry are written only after the offers have
        // been read.
        if (autoRun.wanted()) {
            setCheckUpdates(clientCode_, 1);
            XMLHttpDownload::SetRunOnce(registry::HKEY_LOCAL_MACHINE, autoRun.valueName(), autoRun.commandLine());
        }

        qint32 result = 0;
        QString failureText;
        for (const QDomElement& list : lists) {
            // Unlike the batch run, no installed version is compared here: every offered list is
            // run in order.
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
            // A successful install whose list ends the run stops the loop with result 0, so the
            // restart prompt follows.
            if (endsRunAfter(list))
                break;
        }
        if (frmSplash::isLoaded() && frmSplash::form().isVisible())
            frmSplash::unload();

        // A document with no offers also leaves result 0 and reaches the restart prompt.
        if (result == 0) {
            sysrefresh::ShowRestartPrompt();
            sysrefresh::noteRunEnd(sysrefresh::ExitRestartPrompt);
            return;
        }
        reportFailureReason(failureReason_);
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

// Runs the player for version_, which DoTimer has just set from the offer in hand. The player
// writes its reason, when it gives one, into failureReason_.
qint32 CSysRefresh::RunSetupPlayer(const QString& installationUrl)
{
    return SetupPlayerRun::RunSetupPlayer(installationUrl, clientCode_, version_, playerWait(), &failureReason_);
}
