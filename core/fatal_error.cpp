// fatal_error.cpp -- the fatal report: a missing picture, font or music file ends the game here.
#include "core/fatal_error.h"

#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
FatalErrorHook g_hook = nullptr;

// Waits for one key press on the console, unbuffered and without echo. Without
// a terminal there is nobody to press it, so it returns at once.
void WaitForConsoleKey() {
    if (!isatty(STDIN_FILENO)) return;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    ssize_t ignored = read(STDIN_FILENO, &key, 1);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
}  // namespace

void SetFatalErrorHook(FatalErrorHook hook) { g_hook = hook; }

void FatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
    if (FatalErrorHook hook = g_hook) {
        g_hook = nullptr;  // a second fatal error on the way out does not come back here
        hook();
    }
    std::printf("Press any key to exit\n");
    std::fflush(stdout);
    WaitForConsoleKey();
    std::fflush(stderr);
    // No static destructors: they would close audio and free pictures while
    // the program may be in the middle of using them.
    std::_Exit(-1);
}
