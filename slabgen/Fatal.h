// Ending the program on an error: the message goes to standard error and the
// process ends with the given status once the exception reaches main.
#pragma once

#include <string>

struct Stop {
    int status;
    std::string message; // written to standard error as is; may be empty
};

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Throws Stop with status 1 and the formatted message.
[[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
