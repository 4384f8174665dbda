#pragma once
// The update service for one client code: StartService takes a version-check document and arms
// the helper form's timer; DoTimer, on its first tick, installs the offered versions in order
// through the setup player and ends with the restart prompt or with a failure message.

#include "platform/com/Com.h"

#include <QDomDocument>
#include <QObject>
#include <QString>

class CSysRefresh : public QObject {
    Q_OBJECT
    Q_CLASSINFO("TypeLibrary", "SysRefresh {FE55B1B1-1C16-402E-A770-5915D94AE4D8} 1.0")
    Q_CLASSINFO("DefaultInterface", "_CSysRefresh {086D7458-FBE2-4EE5-B761-9224DBCB87C0}")

public:
    static com::ClassInfo classInfo();

    // Shows the splash form, keeps the arguments and the parsed document, and arms the helper
    // form's timer; the run starts about a second after this returns.
    Q_INVOKABLE void StartService(QString sClientCode, QString sCurrentVersion, const QString& xmlText,
                                  const QString& sAddAutoRunOnce);
    // The whole run. Its failures end in a message box; it raises nothing.
    Q_INVOKABLE void DoTimer();

private:
    qint32 RunSetupPlayer(const QString& installationUrl);

    // Why the last installation failed, when it was said.
    QString failureReason_;

    QString version_;
    QDomDocument document_;
    QString clientCode_;
    QString autoRunText_;
    // Why xmlText did not parse (the parser's message, line and column); empty when it did.
    QString documentError_;
};
