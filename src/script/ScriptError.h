// A script error raised from code that has no interpreter state at hand (a
// script callback deep inside a calculation).  It travels as a C++ exception
// to the script function that was called (ApiHelpers.h), which raises it as
// a script error with the message, on the coroutine that called it.  With
// an argument number it is raised as the interpreter's bad-argument error
// of that function ("bad argument #<n> to '<name>' (<message>)").
#pragma once

#include <stdexcept>
#include <string>

namespace tessarin::lua {

class CScriptError : public std::runtime_error {
public:
    explicit CScriptError(const std::string& message, int argument = 0)
        : std::runtime_error(message), m_argument(argument) {}

    // The argument the message is about, or 0.
    int Argument() const { return m_argument; }

private:
    int m_argument;
};

} // namespace tessarin::lua
