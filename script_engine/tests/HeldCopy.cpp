// Preloaded into a program under test, stands in for copy_file_range: a file copy that has
// started and does not end. It announces itself by creating the file that HELD_COPY_STARTED
// names, then waits for the signal that the test sends to end the program.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned int)
{
    if (const char* started = std::getenv("HELD_COPY_STARTED"))
        ::close(::open(started, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    // Each wait ends with a signal; a program that survives a hundred of them sees a failed copy.
    for (int wait = 0; wait < 100; ++wait)
        ::pause();
    errno = EIO;
    return -1;
}
