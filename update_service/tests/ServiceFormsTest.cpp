// The helper form and the splash form: their looks, the helper's timer calling DoTimer by name
// and ending the service with the run's exit status, and loading and unloading.

#include "platform/testing/EventLoop.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "update_service/FrmHelper.h"
#include "update_service/RunEnd.h"
#include "update_service/ServiceTiming.h"
#include "update_service/frmSplash.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stands in for a service class: counts its runs and ends them as told.
class ServiceStandIn : public QObject {
    Q_OBJECT

public:
    // The helper form's timer calls this by name. It counts the run, notes whether the timer was
    // still on when the run began, and ends with endsWith as the run's exit status.
    Q_INVOKABLE void DoTimer()
    {
        ++runs;
        timerWasOn = FrmHelper::form().Timer1->isActive();
        // A run that dispatches events must not start a second run.
        FrmHelper::form().Timer1->stop();
        // Three short waits with event processing give a still-armed timer time to tick again, so
        // a second run would show up in runs.
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(5);
            ui::processEvents();
        }
        // The status noted here is what the event loop is expected to end with.
        sysrefresh::noteRunEnd(endsWith);
    }

    int runs = 0;
    bool timerWasOn = false;
    // A non-error default, so a runtime-error result in a test cannot come from this field.
    sysrefresh::ExitStatus endsWith = sysrefresh::ExitRestartPrompt;
};

class ServiceFormsTest : public ::testing::Test {
protected:
    // A 1 ms interval lets ticks arrive quickly in every test that does not set its own.
    void SetUp() override { sysrefresh::timing().timerInterval = std::chrono::milliseconds(1); }
    void TearDown() override
    {
        frmSplash::unload();
        FrmHelper::unload();
        // Runs pending deferred deletions now, so objects scheduled with deleteLater are gone
        // before the next test creates its forms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The program's event loop until the service ends it (bounded); its exit status.
    static int runEventLoop()
    {
        return testing_support::execUntilExit();
    }

    testing_support::TestEnvironment env;
};

TEST_F(ServiceFormsTest, TheHelperFormIsAHiddenForm1WithItsTimerOff)
{
    // Resets the timing to its defaults, overriding SetUp's 1 ms, so the 1000 ms interval checked
    // below is the default one.
    sysrefresh::timing() = {};
    FrmHelper& form = FrmHelper::form();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
    // 1560 / 15 and 585 / 15 give 104 by 39 pixels.
    EXPECT_EQ(form.size(), QSize(1560 / 15, 585 / 15));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    EXPECT_FALSE(form.Timer1->isActive());
    // A second call gives the same loaded form, not a new one.
    EXPECT_EQ(&FrmHelper::form(), &form);
}

TEST_F(ServiceFormsTest, TheTickRunsTheServiceOnceAndEndsTheProgramWithTheRunsStatus)
{
    // Long enough that the tick cannot come before the event loop runs.
    sysrefresh::timing().timerInterval = std::chrono::milliseconds(300);
    // Two different statuses show that the exit status comes from the run, not from a fixed value.
    for (const sysrefresh::ExitStatus status : {sysrefresh::ExitRestartPrompt, sysrefresh::ExitInstallFailed}) {
        ServiceStandIn service;
        service.endsWith = status;
        // The splash is shown so the test can check that the end of the run unloads it as well as
        // the helper.
        frmSplash::form().showStatus(QStringLiteral("Title"), QStringLiteral("Loading"));
        FrmHelper::form().StartTimer(&service);
        EXPECT_TRUE(FrmHelper::form().Timer1->isActive());
        // StartTimer only arms the timer; the run waits for the tick inside the event loop.
        EXPECT_EQ(service.runs, 0);

        EXPECT_EQ(runEventLoop(), status);
        EXPECT_EQ(service.runs, 1);
        // The timer was still active on entry, so the run itself is the first to stop it.
        EXPECT_TRUE(service.timerWasOn);
        // The end of the service takes every form with it.
        EXPECT_FALSE(FrmHelper::isLoaded());
        EXPECT_FALSE(frmSplash::isLoaded());
    }
}

TEST_F(ServiceFormsTest, ATickBeforeTheEventLoopRunsStillEndsIt)
{
    // A zero interval makes the tick due at once, possibly before exec starts its loop.
    sysrefresh::timing().timerInterval = std::chrono::milliseconds(0);
    ServiceStandIn service;
    service.endsWith = sysrefresh::ExitInstallFailed;
    FrmHelper::form().StartTimer(&service);   // lets a due tick through
    EXPECT_EQ(runEventLoop(), sysrefresh::ExitInstallFailed);
    EXPECT_EQ(service.runs, 1);
}

TEST_F(ServiceFormsTest, AnObjectWithoutARunEndsTheProgramAsARunTimeError)
{
    // A non-error status is noted first, so the runtime error seen afterwards can only come from
    // the failed call.
    sysrefresh::noteRunEnd(sysrefresh::ExitRestartPrompt);
    QObject notAService;
    // A plain QObject has no invokable DoTimer, so the call by name fails.
    FrmHelper::form().StartTimer(&notAService);
    EXPECT_EQ(runEventLoop(), sysrefresh::ExitRuntimeError);

    sysrefresh::noteRunEnd(sysrefresh::ExitRestartPrompt);
    // The object is deleted after StartTimer and before the tick, so the tick finds no target and
    // still ends the program as a runtime error.
    auto* gone = new ServiceStandIn;
    FrmHelper::form().StartTimer(gone);
    delete gone;
    EXPECT_EQ(runEventLoop(), sysrefresh::ExitRuntimeError);
}

TEST_F(ServiceFormsTest, TheSplashFormIsAFixedCentredToolWindowWithItsLabel)
{
    frmSplash& splash = frmSplash::form();
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Velmora RX Remote System Update"));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("Upgrade to version v1.00.000"));
    // 6300 / 15 by 1230 / 15 gives 420 by 82 pixels; the label's rectangle below is scaled the
    // same way.
    EXPECT_EQ(splash.size(), QSize(6300 / 15, 1230 / 15));
    // Equal minimum and maximum sizes keep the form from being resized.
    EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
    EXPECT_EQ(splash.Label1->geometry(), QRect(885 / 15, 345 / 15, 4605 / 15, 600 / 15));
    EXPECT_EQ(splash.Label1->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(splash.Label1->font().bold());
    EXPECT_EQ(splash.Label1->font().pointSize(), 12);
    // The family the font resolves to matches the one requested, so no substitute is used.
    EXPECT_EQ(QFontInfo(splash.Label1->font()).family(), splash.Label1->font().family());

    const Qt::WindowFlags flags = splash.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // not in the taskbar
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The form's centre lies within 2 pixels (Manhattan distance) of the centre of the screen's
    // available area, allowing for rounding.
    EXPECT_LE((splash.geometry().center() - screen->availableGeometry().center()).manhattanLength(), 2);
}

TEST_F(ServiceFormsTest, TheSplashShowsItsStatusWithoutWaitingAndComesBackAfterAnUnload)
{
    // showStatus sets both title and label and shows the form at once; the checks follow without
    // running the event loop.
    frmSplash::form().showStatus(QStringLiteral("Jub Updates"), QStringLiteral("Upgrade to Version 4.2.1"));
    EXPECT_TRUE(frmSplash::form().isVisible());
    EXPECT_EQ(frmSplash::form().windowTitle(), QStringLiteral("Jub Updates"));
    EXPECT_EQ(frmSplash::form().Label1->text(), QStringLiteral("Upgrade to Version 4.2.1"));

    frmSplash::unload();
    EXPECT_FALSE(frmSplash::isLoaded());
    // After an unload, form() builds a new form with the default title and hidden, not the last
    // status shown.
    frmSplash& again = frmSplash::form();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Velmora RX Remote System Update"));
}

}  // namespace

#include "ServiceFormsTest.moc"
