// The machine-wide mark: made once, kept while the process runs, gone when it ends, left alone
// while the process that made it runs (a child of the maker included), and taken over when its
// maker ended without removing it.

#include "web_server/ServerMarker.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A name no other test, nor another run of this one in the same process, uses.
QByteArray uniqueName(const char* what)
{
    static int made = 0;
    return "/tandrel_test_" + QByteArray(what) + '_' + QByteArray::number(getpid()) + '_' + QByteArray::number(++made);
}

// Runs `body` in a child process that then ends normally; gives its exit status.
int inChild(void (*body)(const char*), const char* name)
{
    const pid_t child = fork();
    if (child == 0) {
        body(name);
        std::exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child's body: marks, and fails unless the mark is there.
void markAndCheck(const char* name)
{
    web::markServerProcess(name);
    if (!web::serverProcessMarked(name))
        std::_Exit(3);
}

TEST(ServerMarkerTest, MadeOnceAndKeptWhileTheProcessRuns)
{
    const QByteArray name = uniqueName("kept");
    ASSERT_FALSE(web::serverProcessMarked(name.constData()));

    web::markServerProcess(name.constData());
    web::markServerProcess(name.constData());

    EXPECT_TRUE(web::serverProcessMarked(name.constData()));
    // A child made by fork() did not make it, and does not take it along when it ends.
    ASSERT_EQ(inChild([](const char*) {}, name.constData()), 0);
    EXPECT_TRUE(web::serverProcessMarked(name.constData()));
}

TEST(ServerMarkerTest, GoneWhenTheMakingProcessEnds)
{
    const QByteArray name = uniqueName("gone");

    ASSERT_EQ(inChild(markAndCheck, name.constData()), 0);

    EXPECT_FALSE(web::serverProcessMarked(name.constData()));
}

TEST(ServerMarkerTest, AMarkMadeElsewhereOutlivesAProcessThatFoundIt)
{
    const QByteArray name = uniqueName("found");
    web::markServerProcess(name.constData());  // this process plays the other, running server

    ASSERT_EQ(inChild([](const char* n) { web::markServerProcess(n); }, name.constData()), 0);

    EXPECT_TRUE(web::serverProcessMarked(name.constData()));
}

TEST(ServerMarkerTest, AMarkLeftByAMakerThatWasKilledIsTakenOver)
{
    const QByteArray name = uniqueName("stale");
    ASSERT_EQ(inChild([](const char* n) {
        web::markServerProcess(n);
        std::_Exit(0);  // no removal, as when the maker is killed
    }, name.constData()), 0);
    ASSERT_TRUE(web::serverProcessMarked(name.constData()));

    // The next maker owns it: it is gone when that one ends.
    ASSERT_EQ(inChild(markAndCheck, name.constData()), 0);

    EXPECT_FALSE(web::serverProcessMarked(name.constData()));
}

}  // namespace
