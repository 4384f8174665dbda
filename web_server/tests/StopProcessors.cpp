// A component library of page processors for the tests of the server's stop, loaded at run time
// as the product's processor is: FailMarvik.Server raises a run-time error of its own at the
// log-out, HangMarvik.Server never returns from it. Every other page writes nothing.

#include "platform/com/ComponentLibrary.h"
#include "platform/error/RuntimeError.h"

#include <QVariant>
#include <chrono>
#include <thread>

namespace {

const QString FailProgId = QStringLiteral("FailMarvik.Server");

class FailingLogOut : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void Process(QString& pageName, QVariant&, QVariant&, QString&)
    {
        // Texts of the library's own, which go with it when it is unloaded.
        if (pageName == u"LogOut")
            throw rt::RuntimeError(rt::err::InvalidProcedureCall, QStringLiteral("the session cannot be closed"), FailProgId);
    }
};

class HangingLogOut : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void Process(QString& pageName, QVariant&, QVariant&, QString&)
    {
        if (pageName == u"LogOut")
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
};

QList<com::ClassInfo> classes()
{
    return {
        {FailProgId, QStringLiteral("{5A0C7E10-3C2B-4E0A-9F4B-6D1E2F3A4B01}"), [] { return new FailingLogOut; }},
        {QStringLiteral("HangMarvik.Server"), QStringLiteral("{5A0C7E10-3C2B-4E0A-9F4B-6D1E2F3A4B02}"),
            [] { return new HangingLogOut; }},
    };
}

}  // namespace

TANDREL_COMPONENT_LIBRARY(classes)

#include "StopProcessors.moc"
