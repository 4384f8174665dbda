/*
 * Turns the command line into one start of an update service class, the way a COM client would.
 * Both classes are registered as built-in first, and a /RegServer or /UnregServer switch is
 * handled and ends the program. Otherwise the second argument picks the class by ProgID, and
 * startArguments lays out the values for StartService. The DOCUMENT value is then replaced by the
 * text it stands for, the object is created and started, and the event loop runs until the service
 * ends it. Each failure before the loop gives ExitUsage or ExitNoRun, with a line on standard
 * error.
 */
#include "update_service/SysRefreshMain.h"

#include "platform/com/Com.h"
#include "platform/process/UsageSwitch.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreFailure.h"
#include "update_service/CBatchSysRefresh.h"
#include "update_service/CSysRefresh.h"
#include "update_service/DocumentArgument.h"
#include "update_service/RunEnd.h"
#include "update_service/XMLHttpDownload.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace sysrefresh {

namespace {

void usage(std::FILE* stream)
{
    std::fputs("usage: SysRefresh SysRefresh.CSysRefresh CLIENT VERSION DOCUMENT [AUTORUN]\n"
               "       SysRefresh SysRefresh.CBatchSysRefresh DOCUMENT AUTORUN LOGFOLDER CLIENT\n"
               "       SysRefresh /RegServer | /UnregServer\n"
               "DOCUMENT: the version-check (or batch update) document's text, @FILE, or - for standard input\n",
               stream);
}

void reportNoRun(const char* reason)
{
    std::fprintf(stderr, "SysRefresh: no run: %s\n", reason);
}

// Every Windows machine has the RunOnce key, and the service writes its entry only into a key
// that is there: registering the server makes sure it is.
void createRunOnceKey()
{
    const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey, registry::KEY_QUERY_VALUE,
                                registry::OpenKey::Create);
    if (!key.isOpen())
        rt::raise(rt::err::PathFileAccessError, QStringLiteral("HKEY_LOCAL_MACHINE\\") + XMLHttpDownload::RunOnceKey);
}

// StartService's arguments from the command line, the document's place marked; empty when they
// do not fit the class.
struct StartArguments {
    QVariantList values;
    qsizetype documentIndex = -1;
};

// CSysRefresh takes 5 or 6 arguments, with the document third among the values. For example,
// "SysRefresh SysRefresh.CSysRefresh C1 2.0 @doc.xml" gives {C1, 2.0, @doc.xml, ""} and index 2,
// with value(5) supplying the empty auto-run. Any other class needs exactly 6 arguments, with the
// document first.
StartArguments startArguments(const com::ClassInfo& service, const QStringList& arguments)
{
    if (service.progId == CSysRefresh::classInfo().progId) {
        if (arguments.size() != 5 && arguments.size() != 6)
            return {};
        return {{arguments[2], arguments[3], arguments[4], arguments.value(5)}, 2};
    }
    if (arguments.size() != 6)
        return {};
    return {{arguments[2], arguments[3], arguments[4], arguments[5]}, 0};
}

}  // namespace

int SysRefreshMain(const QStringList& arguments)
{
    if (proc::asksForUsage(arguments.mid(1))) {
        usage(stdout);
        return 0;
    }
    const QList<com::ClassInfo> services{CSysRefresh::classInfo(), CBatchSysRefresh::classInfo()};
    for (const com::ClassInfo& service : services)
        com::registerBuiltinClass(service);
    // A non-negative status means a server switch was recognised and handled; a negative one goes
    // on to a run.
    if (const int status = com::handleServerSwitch(arguments.mid(1), services, createRunOnceKey); status >= 0)
        return status;

    const QString progId = arguments.value(1);
    const auto service = std::find_if(services.begin(), services.end(), [&](const com::ClassInfo& info) {
        return progId.compare(info.progId, Qt::CaseInsensitive) == 0;
    });
    // With no class named at all, service is end, and the empty StartArguments below leads to the
    // usage.
    if (arguments.size() >= 2 && service == services.end()) {
        std::fprintf(stderr, "SysRefresh: unknown class %s\n", qPrintable(progId));
        usage(stderr);
        return ExitUsage;
    }
    StartArguments start = service == services.end() ? StartArguments{} : startArguments(*service, arguments);
    if (start.documentIndex < 0) {
        usage(stderr);
        return ExitUsage;
    }
    try {
        // Only the document slot is read, so a @FILE or - in any other slot stays as written.
        start.values[start.documentIndex] = readDocumentArgument(start.values[start.documentIndex].toString());
    } catch (const DocumentError& error) {
        reportNoRun(error.what());
        return ExitNoRun;
    }

    // Held, as a client holds its object, until the service ends the program.
    com::Object object;
    try {
        object = com::createObject(progId);
        com::call(object.get(), QStringLiteral("StartService"), start.values);
    } catch (...) {
        reportNoRun(registry::caughtRuntimeError().what());
        return ExitNoRun;
    }
    // The exit status is the one the event loop returns.
    return QCoreApplication::exec();
}

}  // namespace sysrefresh
