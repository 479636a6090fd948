/*
 * Builds printf-style messages into std::string, either throwing them as CError, plain or with the
 * program-fault code, or returning them. Format measures the output first, then writes it into a
 * buffer of exactly that size.
 */
#include "base/Error.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tessarin {

namespace {

std::string Format(const char* format, va_list args) {
    va_list copy;
    // vsnprintf consumes a va_list, so the measuring pass runs on a copy and args stays usable for
    // the writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error (negative result) and empty output both give the empty string.
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    // The buffer has one extra char for the terminator vsnprintf writes; the string takes only the
    // length characters.
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

} // namespace

void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    throw CError(std::move(message));
}

void FailProgramFault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    throw CError(std::move(message), ErrorCode::kProgramFault);
}

std::string FormatMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    return message;
}

} // namespace tessarin
