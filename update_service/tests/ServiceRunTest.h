#pragma once
// The base of the service classes' tests in process: an isolated machine with the RunOnce key,
// the scripted setup player, the service's pauses shortened, and every message box answered with
// its default button and kept. The helper form's timer waits until the test lets it tick, so
// what StartService left can be seen before the run, however slowly the test runs.

#include "platform/registry/Registry.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "update_service/FrmHelper.h"
#include "update_service/ServiceTiming.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"
#include "update_service/tests/ScriptedPlayer.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace testing_support {

class ServiceRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace registry;
        sysrefresh::timing() = {std::chrono::hours(1), std::chrono::milliseconds(0)};
        registerScriptedPlayer();
        testing_support::makeKey(HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey);
        ui::installTestAnswerer([this](const ui::DialogEvent& event) {
            boxes.append(event.box);
            return ui::Button::None;
        });
    }
    void TearDown() override
    {
        ui::removeTestAnswerer();
        frmSplash::unload();
        FrmHelper::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the armed timer tick at once, then runs the program's event loop until the service
    // ends it; gives the exit status.
    static int runToEnd()
    {
        if (FrmHelper::isLoaded())
            FrmHelper::form().Timer1->setInterval(1);
        return execUntilExit();
    }

    TestEnvironment env;
    QList<ui::MessageBoxSpec> boxes;
};

}  // namespace testing_support
