// fatal_error.h -- the report that ends the game when its data cannot be used.
#ifndef SNUFFLEWICK_CORE_FATAL_ERROR_H
#define SNUFFLEWICK_CORE_FATAL_ERROR_H

// Prints the message, "\n" and "Press any key to exit\n" to standard output,
// waits for one key when standard input is a terminal, and exits with -1.
[[noreturn]] void FatalError(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// What the game must still do before a fatal end (save the settings and the
// high scores once they are loaded); run once, after the report is printed
// and before the key wait. Null for nothing. A fatal error inside the hook
// itself ends at once.
using FatalErrorHook = void (*)();
void SetFatalErrorHook(FatalErrorHook hook);

#endif
