// The main of every test program: an application object on the offscreen platform, so that
// widgets, timers and events work with no display, dialogs answered unattended, the build folder
// known to TestEnvironment::builtProgram, then the tests.

#include <QApplication>
#include <gtest/gtest.h>

#ifdef TANDREL_LSAN_SUPPRESSIONS
// In the sanitizer build, leaks inside system libraries that we cannot mend are named in the
// suppression file; this covers the test program itself (listing its tests at build time too)
// and, through the environment, every program a test starts.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" TANDREL_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TANDREL_UI", "unattended");
    if (qEnvironmentVariableIsEmpty("TANDREL_BUILD_DIR"))
        qputenv("TANDREL_BUILD_DIR", TANDREL_BUILD_DIR);
#ifdef TANDREL_LSAN_SUPPRESSIONS
    if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", __lsan_default_options());
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
