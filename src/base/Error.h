// CError: the one error type of the library.
//
// Numerical and set-up code never ends the process and never prints: a
// condition it cannot go on from is thrown as a CError carrying a code and
// the program's exact message (with its line end, where the message has
// one).  The caller decides what an error becomes: the script boundary
// (src/script) ends the run with the message and status 1, writing it where
// the program always has (standard output for kProgramFault, standard error
// otherwise); a caller on another thread, a fit or a test can catch it
// instead and go on.
#pragma once

#include <exception>
#include <string>

namespace tessarin {

enum class ErrorCode {
    kFailed,       // the inputs admit no result (a singular denominator, a missing table, ...)
    kProgramFault, // a routine called outside what it accepts (an index beyond its tables)
};

class CError : public std::exception {
public:
    explicit CError(std::string message, ErrorCode code = ErrorCode::kFailed)
        : m_message(std::move(message)), m_code(code) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }
    ErrorCode Code() const { return m_code; }

private:
    std::string m_message;
    ErrorCode m_code;
};

// Throws a CError kFailed with the printf-style message.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Throws a CError kProgramFault with the printf-style message.
[[noreturn]] void FailProgramFault(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The printf-style message as a string.
std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tessarin
