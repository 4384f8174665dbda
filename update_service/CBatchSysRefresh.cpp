/*
 * Runs a batch update for several client codes. StartService parses the batch document into
 * CHolder items and arms the helper form's timer, and DoTimer, on its tick, walks each item's
 * offered versions through runOffer. runOffer skips versions not newer than the installed one,
 * loads the setup player once per installer version in a run, and runs the player. A false return
 * from runOffer ends both loops; result, failureText and failureReason then carry the outcome into
 * DoTimer's message box and log. The RunOnce entry is written before any item and cleared only
 * when an install fails.
 */
#include "update_service/CBatchSysRefresh.h"

#include "platform/registry/Registry.h"
#include "update_service/CompareVersion.h"
#include "update_service/FrmHelper.h"
#include "update_service/RestartPrompt.h"
#include "update_service/RunEnd.h"
#include "update_service/ServiceSteps.h"
#include "update_service/ServiceTiming.h"
#include "update_service/SetupPlayerRun.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"

#include <QThread>
#include <QTimer>

using namespace sysrefresh;

namespace {

// Every fault of the batch document raises the same InvalidProcedureCall error, with its reason
// after "the batch document ".
rt::RuntimeError badDocument(const QString& why)
{
    return rt::RuntimeError(rt::err::InvalidProcedureCall, QStringLiteral("the batch document ") + why);
}

// Leaving both loops of the run: the offer ended it.
constexpr bool RunEnds = false;

}  // namespace

com::ClassInfo CBatchSysRefresh::classInfo()
{
    // The class's name, its class id, and a factory that makes a new instance, not yet started.
    return {QStringLiteral("SysRefresh.CBatchSysRefresh"), QStringLiteral("{FBEC4BF4-394B-473F-80C5-93C4ED117EE8}"),
            [] { return new CBatchSysRefresh; }};
}

void CBatchSysRefresh::StartService(QString xmlText, QString sAutoRun, QString sLogFilePath, QString sClientCode)
{
    frmSplash::form();
    autoRunText_ = sAutoRun;

    // loadDocument returns the parser's reason, or an empty string when the text parsed. A reason
    // stops the start before any item is read.
    if (const QString why = loadDocument(document_, xmlText); !why.isEmpty())
        throw badDocument(QStringLiteral("does not parse: ") + why);
    const QDomElement root = document_.documentElement();
    if (!root.hasAttribute(QStringLiteral("DefaultDU")))
        throw badDocument(QStringLiteral("has no DefaultDU on its root %1").arg(root.tagName()));
    // The client code whose check-updates setting DoTimer turns on and off along with the RunOnce
    // entry.
    defaultClientCode_ = root.attribute(QStringLiteral("DefaultDU"));

    // Every item is read before the log folder is made, so a bad document leaves nothing behind.
    items_.clear();
    // Each child of the root must be an item. LoadItem raises an error at the first child that is
    // not, and the start ends there.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        CHolder item;
        item.LoadItem(node);
        items_.append(item);
    }
    if (items_.isEmpty())
        throw badDocument(QStringLiteral("has no item"));

    log_.Initialize(sLogFilePath, sClientCode);
    // The splash title follows the first item's client code.
    frmSplash::form().showStatus(XMLHttpDownload::GetSysTitle(items_.first().DevUnit),
                                 QStringLiteral("Loading...  Please Wait..."));
    log_.WriteLog(QStringLiteral("Start SysRefresh"), true, false);
    FrmHelper::form().StartTimer(this);
}

void CBatchSysRefresh::DoTimer()
{
    // Stopping the timer first means the run happens on this tick only.
    FrmHelper::form().Timer1->stop();
    const AutoRun autoRun(autoRunText_);
    QString clientCode;   // of the item being run: the boxes' titles follow it
    try {
        // When asked, the default client code's check-updates setting is set to 1 and a RunOnce
        // entry is written under HKEY_LOCAL_MACHINE, both before any install.
        if (autoRun.wanted()) {
            log_.WriteLog(QStringLiteral("Set RunOnce Flag"), false, false);
            setCheckUpdates(defaultClientCode_, 1);
            XMLHttpDownload::SetRunOnce(registry::HKEY_LOCAL_MACHINE, autoRun.valueName(), autoRun.commandLine());
        }

        // Starts with the separator alone so that each loaded version can be found as
        // "::version::". For example, after 6.0 is loaded it reads "::6.0::".
        loadedPlayers_ = QStringLiteral("::");
        qint32 result = 0;
        QString failureText;
        QString failureReason;
        // goesOn turns false when an offer ends the run; the outer loop tests it, so no later item
        // starts.
        bool goesOn = true;
        bool itemRefused = false;
        for (qsizetype i = 0; goesOn && i < items_.size(); ++i) {
            clientCode = items_[i].DevUnit;
            // Without a client code no offer is bound to a provider key or to what its package is
            // signed for: nothing of the item is looked at.
            if (clientCode.trimmed().isEmpty()) {
                const QString refusal = QStringLiteral("Refused item %1: its ClientCode is empty").arg(i + 1);
                log_.WriteLog(refusal, false, false);
                reportFailureReason(refusal);
                // A refused item does not stop the run: the later items still run, and itemRefused
                // only changes the exit code at the end.
                itemRefused = true;
                continue;
            }
            for (const QDomElement& list : offeredVersions(items_[i].XMLDoc)) {
                goesOn = runOffer(items_[i], list, result, failureText, failureReason);
                if (!goesOn)
                    break;
            }
        }
        if (frmSplash::isLoaded() && frmSplash::form().isVisible())
            frmSplash::unload();

        // result stays 0 when every offer was skipped or installed, or every item was refused. The
        // restart prompt shows in each of these cases.
        if (result == 0) {
            log_.WriteLog(QStringLiteral("Prompt user for system reboot"), false, false);
            ShowRestartPrompt();
            noteRunEnd(itemRefused ? ExitInstallFailed : ExitRestartPrompt);
            return;
        }
        reportFailureReason(failureReason);
        showError(clientCode, failureText + QLatin1String("\r\nUpgrade aborted."));
        // The failure's text and reason follow in the same paragraph, a line each.
        log_.WriteLog(QStringLiteral("Upgrade aborted."), false, false);
        // For example, failure text "A\r\nB" and reason "C" give the log lines A, B and C, in that
        // order. Empty pieces are dropped.
        for (const QString& line : (failureText + QLatin1String("\r\n") + failureReason).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            log_.WriteLog(line, false, true);
        // The check-updates setting and the RunOnce entry are undone only on this failure path,
        // not when the run ends in the catch below.
        if (autoRun.wanted()) {
            log_.WriteLog(QStringLiteral("Clear RunOnce Flag"), false, false);
            setCheckUpdates(defaultClientCode_, 0);
            XMLHttpDownload::ClearRunOnce(registry::HKEY_LOCAL_MACHINE, autoRun.valueName());
        }
        noteRunEnd(ExitInstallFailed);
    } catch (const rt::RuntimeError& error) {
        // Nothing is undone and nothing more is logged: the log shows how far the run came.
        showError(clientCode, QStringLiteral("error occurred in SysRefresh: ") + error.description());
        noteRunEnd(ExitRuntimeError);
    }
}

bool CBatchSysRefresh::runOffer(const CHolder& item, const QDomElement& list, qint32& result, QString& failureText,
                                QString& failureReason)
{
    const QString& clientCode = item.DevUnit;
    const QString version = childText(list, QStringLiteral("VERSION"));
    const QString installed = SetupPlayerRun::GetInstalledVersion(clientCode);
    // Only a CompareVersion result of 1, the offered version ranking above the installed one,
    // installs. Any other result logs a skip, and the run goes on to the next offer.
    if (CompareVersion(version, installed) != 1) {
        log_.WriteLog(QStringLiteral("Skip upgrade ") + clientCode + QLatin1String(" to version ") + version
                          + QLatin1String(" : current version = ") + installed,
                      false, false);
        return true;
    }
    log_.WriteLog(QStringLiteral("Update ") + clientCode + QLatin1String(" to version ") + version, false, false);
    const QString baseText =
        QStringLiteral("Error occurred during upgrade ") + clientCode + QLatin1String(" to version ") + version + QLatin1String("\r\n");

    // ISVERSION picks the installer version; an offer without it uses 6.0.
    const QString installerVersion = list.hasAttribute(QStringLiteral("ISVERSION"))
        ? list.attribute(QStringLiteral("ISVERSION"))
        : QStringLiteral("6.0");
    const QString playerProgId = SetupPlayerBootstrap::GetPlayerProgID(installerVersion);
    // The "::" fences keep one version from matching inside another. For example, "::16.0::" does
    // not contain "::6.0::", so 6.0 is still loaded.
    if (!loadedPlayers_.contains(QLatin1String("::") + installerVersion + QLatin1String("::"))) {
        // A failed player load ends the run at once with result -1 and the bootstrap's reason.
        // Nothing is recorded in loadedPlayers_.
        if (!bootstrap_.LoadSetupPlayer(installerVersion, clientCode, item.SetupPlayerURL)) {
            failureText = baseText + QLatin1String("Load Setup Player Failed");
            failureReason = bootstrap_.failureReason();
            result = -1;
            return RunEnds;
        }
        loadedPlayers_ += installerVersion + QLatin1String("::");
    }

    const QString installationUrl = childText(list, QStringLiteral("LOADURL"));
    frmSplash::form().showStatus(XMLHttpDownload::GetSysTitle(clientCode),
                                 QStringLiteral("Upgrade ") + clientCode + QLatin1String(" to Version ") + version);
    // Pauses for the configured time before the player runs, with the splash showing this offer.
    QThread::msleep(static_cast<unsigned long>(timing().pause.count()));
    result = SetupPlayerRun::RunSetupPlayer(clientCode, installationUrl, playerProgId, version, playerWait(), &failureReason);
    // A non-zero player result ends the run. Its text comes from the result code and the
    // installation URL, and the reason is the one the player wrote.
    if (result != 0) {
        failureText = baseText + SetupPlayerRun::PlayerFailureText(result, installationUrl);
        return RunEnds;
    }
    // After a successful install, endsRunAfter decides whether this offer ends the run. If it
    // does, later items are skipped too, and result stays 0, so DoTimer shows the restart prompt.
    return !endsRunAfter(list);
}
