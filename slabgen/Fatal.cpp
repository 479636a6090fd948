/*
 * Formats printf-style text into std::string; format returns it and fail throws it inside Stop
 * with status 1.
 */
#include "Fatal.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string vformat(const char* fmt, std::va_list args) {
    std::va_list copy;
    // The measuring vsnprintf uses up the list it reads, so it runs on a copy and the second pass
    // writes from args.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

} // namespace

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    return text;
}

void fail(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    throw Stop{1, text};
}
