// The main of every test program: an application object on the offscreen platform, so that
// widgets, timers and events work with no display, dialogs answered unattended, the build folder
// known to TestEnvironment::builtProgram, then the tests.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TANDREL_UI", "unattended");
    if (qEnvironmentVariableIsEmpty("TANDREL_BUILD_DIR"))
        qputenv("TANDREL_BUILD_DIR", TANDREL_BUILD_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
