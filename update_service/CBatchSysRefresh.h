#pragma once
// The update service for several client codes: StartService takes a batch update document (one
// version-check document per client code) and arms the helper form's timer; DoTimer, on its
// first tick, installs for each client code the offered versions newer than its installed one,
// fetching the setup player when it is missing, and writes every step to the HTML update log.

#include "platform/com/Com.h"
#include "update_service/CHolder.h"
#include "update_service/SetupPlayerBootstrap.h"
#include "update_service/cLogFile.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QString>

class CBatchSysRefresh : public QObject {
    Q_OBJECT
    Q_CLASSINFO("TypeLibrary", "SysRefresh {FE55B1B1-1C16-402E-A770-5915D94AE4D8} 1.0")
    Q_CLASSINFO("DefaultInterface", "_CBatchSysRefresh {98D2A594-D954-487D-93BE-6E95BFA52AA0}")

public:
    static com::ClassInfo classInfo();

    // Reads the batch document and its items, opens the log in sLogFilePath (sClientCode's
    // LatestLog may name it) and arms the helper form's timer. Raises a run-time error, and
    // starts no run, when the document or an item is not as it must be or the log folder
    // cannot be made; nothing is logged then.
    Q_INVOKABLE void StartService(QString xmlText, QString sAutoRun, QString sLogFilePath, QString sClientCode);
    // The whole run. Its failures end in a message box; it raises nothing.
    Q_INVOKABLE void DoTimer();

private:
    // One offer of an item: skipped, installed, or the end of the run (false; result, failure
    // text and reason say how it ended).
    bool runOffer(const CHolder& item, const QDomElement& list, qint32& result, QString& failureText,
                  QString& failureReason);

    QDomDocument document_;
    QString defaultClientCode_;
    QList<CHolder> items_;
    QString autoRunText_;
    cLogFile log_;
    SetupPlayerBootstrap bootstrap_;
    QString loadedPlayers_;   // "::" and each installer version loaded in this run, each followed by "::"
};
