// The one way the program ends on an error it cannot continue from.
#pragma once

#include "base/Error.h"

namespace tessarin::lua {

// Writes the printf-style message to standard error, flushes standard output
// and standard error (nothing a script printed is lost) and exits with status 1.
// The message starts on a line of its own: unterminated text on standard
// output is ended with a line feed first.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As Fatal, but the message goes to standard output (a few older messages do).
[[noreturn]] void FatalToStdout(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the run on a library error: its message goes to standard output for
// ErrorCode::kProgramFault (as FatalToStdout writes it: the program has
// always written those there), to standard error otherwise (as Fatal).
// Called only at the script boundary.
[[noreturn]] void FatalError(const CError& error);

} // namespace tessarin::lua
