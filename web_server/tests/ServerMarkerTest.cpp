// The machine-wide mark: made once, kept while the process runs, gone when it ends, and left
// alone when another process made it, a child of the maker included.

#include "web_server/ServerMarker.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <cstdlib>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray uniqueName(const char* what)
{
    return "/tandrel_test_" + QByteArray(what) + '_' + QByteArray::number(getpid());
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

    ASSERT_EQ(inChild([](const char* n) {
        web::markServerProcess(n);
        if (!web::serverProcessMarked(n))
            std::_Exit(3);
    }, name.constData()), 0);

    EXPECT_FALSE(web::serverProcessMarked(name.constData()));
}

TEST(ServerMarkerTest, AMarkMadeElsewhereOutlivesAProcessThatFoundIt)
{
    const QByteArray name = uniqueName("found");
    sem_t* other = sem_open(name.constData(), O_CREAT | O_EXCL, 0600, 0);  // another program's
    ASSERT_NE(other, SEM_FAILED);

    ASSERT_EQ(inChild([](const char* n) { web::markServerProcess(n); }, name.constData()), 0);

    EXPECT_TRUE(web::serverProcessMarked(name.constData()));
    sem_close(other);
    sem_unlink(name.constData());
}

}  // namespace
