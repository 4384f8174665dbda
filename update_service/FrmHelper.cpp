#include "update_service/FrmHelper.h"

#include "platform/com/Com.h"
#include "platform/registry/StoreFailure.h"
#include "platform/ui/Dialogs.h"
#include "update_service/RunEnd.h"
#include "update_service/ServiceTiming.h"
#include "update_service/frmSplash.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
QPointer<FrmHelper> loadedForm;
}

FrmHelper::FrmHelper() : Timer1(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Form1"));
    resize(ui::twipsToPixels(1560), ui::twipsToPixels(585));
    Timer1->setInterval(sysrefresh::timing().timerInterval);
    connect(Timer1, &QTimer::timeout, this, &FrmHelper::Timer1_Timer);
}

FrmHelper& FrmHelper::form()
{
    if (!loadedForm)
        loadedForm = new FrmHelper;
    return *loadedForm;
}

bool FrmHelper::isLoaded() { return !loadedForm.isNull(); }

// The form may be unloading itself from its own timer: it goes once the event is over.
void FrmHelper::unload()
{
    if (FrmHelper* loaded = loadedForm.data()) {
        loadedForm.clear();
        loaded->deleteLater();
    }
}

void FrmHelper::StartTimer(QObject* obj)
{
    Timer1->start();
    obj_ = obj;
    ui::processEvents();
}

void FrmHelper::Timer1_Timer()
{
    try {
        com::call(obj_.data(), QStringLiteral("DoTimer"));
    } catch (...) {
        // The service object is gone or is not one, so there was no run to speak of; or the
        // registry store cannot be used, when the run cannot even show its error box.
        const rt::RuntimeError error = registry::caughtRuntimeError();
        std::fprintf(stderr, "SysRefresh: %s\n", error.what());
        sysrefresh::noteRunEnd(sysrefresh::ExitRuntimeError);
    }
    Timer1->stop();

    // End of the service: the whole program goes, every form with it.
    obj_.clear();
    unload();
    frmSplash::unload();
    // Queued, so that it ends the program's event loop even if the tick came before the loop ran.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status = sysrefresh::runEnd()] { QCoreApplication::exit(status); },
        Qt::QueuedConnection);
}
