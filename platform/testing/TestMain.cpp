// The main of every test program: an application object on the offscreen platform, readied as
// the programs ready theirs, so that widgets, timers and events work with no display, dialogs
// answered unattended, the build folder known to TestEnvironment::builtProgram, then the tests.

#include "platform/ui/QtStart.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <utility>

#ifdef TANDREL_LSAN_SUPPRESSIONS
// The sanitizer build's run-time options. Every finding ends the program with a report and its
// stack (undefined behaviour included), returns that use a function's stack frame after it ended
// and globals read before they are made are found too, and leaks inside system libraries that we
// cannot mend are named in the suppression file. They hold for the test program itself (listing
// its tests at build time too) and, through the environment, for every program a test starts.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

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
    const std::pair<const char*, const char*> sanitizerOptions[] = {
        {"ASAN_OPTIONS", __asan_default_options()},
        {"UBSAN_OPTIONS", __ubsan_default_options()},
        {"LSAN_OPTIONS", __lsan_default_options()},
    };
    for (const auto& [variable, options] : sanitizerOptions) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, options);
    }
#endif
    ui::provideRuntimeFolder();
    ui::installQtMessageFilter();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
