#include "update_service/SysRefreshMain.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "update_service/CSysRefresh.h"
#include "update_service/DocumentArgument.h"
#include "update_service/RunEnd.h"
#include "update_service/XMLHttpDownload.h"

#include <QCoreApplication>
#include <cstdio>

namespace sysrefresh {

namespace {

void usage()
{
    std::fputs("usage: SysRefresh SysRefresh.CSysRefresh CLIENT VERSION DOCUMENT [AUTORUN]\n"
               "       SysRefresh /RegServer | /UnregServer\n"
               "DOCUMENT: the version-check document's text, @FILE, or - for standard input\n",
               stderr);
}

void reportNoRun(const char* reason)
{
    std::fprintf(stderr, "SysRefresh: no run: %s\n", reason);
}

// Every Windows machine has the RunOnce key, and the service writes its entry only into a key
// that is there: registering the server makes sure it is.
void createRunOnceKey()
{
    registry::Hkey key = 0;
    if (const long status = registry::createKey(registry::HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey,
                                                registry::KEY_QUERY_VALUE, &key);
        status != registry::ERROR_SUCCESS)
        rt::raise(rt::err::PathFileAccessError, QStringLiteral("HKEY_LOCAL_MACHINE\\") + XMLHttpDownload::RunOnceKey);
    registry::closeKey(key);
}

}  // namespace

int SysRefreshMain(const QStringList& arguments)
{
    const com::ClassInfo service = CSysRefresh::classInfo();
    com::registerBuiltinClass(service);
    if (const int status = com::handleServerSwitch(arguments.mid(1), {service}, createRunOnceKey); status >= 0)
        return status;

    if (arguments.size() != 5 && arguments.size() != 6) {
        usage();
        return ExitUsage;
    }
    const QString progId = arguments[1];
    if (progId.compare(service.progId, Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "SysRefresh: unknown class %s\n", qPrintable(progId));
        usage();
        return ExitUsage;
    }

    QVariantList startArguments{arguments[2], arguments[3], QString(), arguments.value(5)};
    try {
        startArguments[2] = readDocumentArgument(arguments[4]);
    } catch (const DocumentError& error) {
        reportNoRun(error.what());
        return ExitNoRun;
    }

    // Held, as a client holds its object, until the service ends the program.
    com::Object object;
    try {
        object = com::createObject(progId);
        com::call(object.get(), QStringLiteral("StartService"), startArguments);
    } catch (const rt::RuntimeError& error) {
        reportNoRun(error.what());
        return ExitNoRun;
    }
    return QCoreApplication::exec();
}

}  // namespace sysrefresh
