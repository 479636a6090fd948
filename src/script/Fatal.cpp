/*
 * Ends the run with status 1: each entry hands its argument list and target stream to one helper,
 * which prints, flushes both streams and exits.
 */
#include "script/Fatal.h"

#include "script/StandardOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tessarin::lua {

namespace {

[[noreturn]] void WriteAndExit(FILE* stream, const char* format, va_list args) {
    EndStandardOutputLine();
    std::vfprintf(stream, format, args);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

void Fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteAndExit(stderr, format, args);
}

void FatalToStdout(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteAndExit(stdout, format, args);
}

void FatalError(const CError& error) {
    // FatalToStdout does not return, so a kProgramFault never reaches the Fatal call below.
    if (error.Code() == ErrorCode::kProgramFault) FatalToStdout("%s", error.what());
    Fatal("%s", error.what());
}

} // namespace tessarin::lua
