#include "script/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tessarin::lua {

namespace {

// The state of one installed stream: process-wide because stdout and
// stderr are.
struct CStreamState {
    int fd;
    bool installed = false;
    bool failed = false;   // a write to the descriptor failed
    bool lineStart = true; // the last byte written was '\n' (or none was written)
};
CStreamState g_stdout{1};
CStreamState g_stderr{2};

ssize_t WriteStream(void* cookie, const char* data, size_t size) {
    CStreamState& state = *static_cast<CStreamState*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(state.fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            state.failed = true;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    if (size > 0) state.lineStart = data[size - 1] == '\n';
    return static_cast<ssize_t>(size);
}

// A stream writing to state's descriptor, or null.
FILE* OpenStream(CStreamState& state, int bufferMode) {
    cookie_io_functions_t functions = {};
    functions.write = WriteStream;
    FILE* stream = fopencookie(&state, "w", functions);
    if (stream == nullptr) return nullptr;
    std::setvbuf(stream, nullptr, bufferMode, bufferMode == _IONBF ? 0 : BUFSIZ);
    state.installed = true;
    return stream;
}

void OpenIfClosed(int fd, int flags) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    const int opened = open("/dev/null", flags);
    if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

// Runs when the process ends, before the streams are flushed and closed.
void CheckAtExit() {
    if (StandardOutputFailed()) {
        if (g_stderr.installed && !g_stderr.lineStart) std::fputc('\n', stderr);
        std::fputs("Error: Could not write standard output\n", stderr);
        std::fflush(stderr);
        _exit(1);
    }
}

} // namespace

void InstallStandardOutput() {
    if (g_stdout.installed) return;
    OpenIfClosed(0, O_RDONLY);
    OpenIfClosed(1, O_RDONLY);
    OpenIfClosed(2, O_WRONLY);
    std::fflush(stdout);
    // Line-buffered on a terminal (text appears as it is printed), fully
    // buffered otherwise, as the C library does for its own stdout; stderr
    // unbuffered.  A stream that cannot be made keeps the C library's.
    if (FILE* out = OpenStream(g_stdout, isatty(1) ? _IOLBF : _IOFBF)) stdout = out;
    if (FILE* err = OpenStream(g_stderr, _IONBF)) stderr = err;
    std::atexit(CheckAtExit);
}

bool StandardOutputAtLineStart() {
    std::fflush(stdout);
    return !g_stdout.installed || g_stdout.lineStart;
}

void EndStandardOutputLine() {
    if (StandardOutputAtLineStart()) return;
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool StandardOutputFailed() {
    const bool flushFailed = std::fflush(stdout) != 0;
    return g_stdout.failed || (g_stdout.installed && flushFailed);
}

} // namespace tessarin::lua
