// CError: the one error type of the library.
//
// Numerical and set-up code never ends the process: a condition it cannot
// go on from is thrown as a CError carrying the program's exact message
// (with its line end, where the message has one) and the stream the message
// belongs on.  Only the script boundary (src/script) decides what an error
// becomes: today every CError that reaches it ends the run through Fatal
// (message written, status 1).  A caller on another thread, a fit or a test
// can catch it instead and go on.
#pragma once

#include <exception>
#include <string>

namespace tessarin {

class CError : public std::exception {
public:
    // Where the message is written when the error ends the run.
    enum class Stream { kStandardError, kStandardOutput };

    explicit CError(std::string message, Stream stream = Stream::kStandardError)
        : m_message(std::move(message)), m_stream(stream) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }
    Stream Where() const { return m_stream; }

private:
    std::string m_message;
    Stream m_stream;
};

// Throws a CError with the printf-style message, for standard error.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As Fail, for a message that belongs on standard output.
[[noreturn]] void FailToStdout(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tessarin
