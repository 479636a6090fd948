/*
 * Helpers shared by the text-file readers: strict decimal parsing with std::from_chars, message
 * wording, splitting at blanks, walking the lines of a buffer, and loading a file under a size
 * limit. CLineWalker keeps the text not yet read as a string_view and cuts one line off its front
 * on each call. LoadDataFile and SizeProblem use the same byte limit, so the "too large" message
 * is the same for files and for texts.
 */
#include "data/TextInput.h"

#include "base/Limits.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessarin {

NumberStatus ParseNumber(std::string_view field, double* value) {
    const char* begin = field.data();
    const char* end = begin + field.size();
    // std::from_chars accepts a leading '-' but not '+', so one '+' is stripped here; "+-1" and
    // "++1" are refused because from_chars would otherwise accept the second sign.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) return NumberStatus::NotANumber;
    }
    // The general format excludes hexadecimal; from_chars does parse "inf" and "nan", and these
    // are caught below as NotFinite.
    const auto [ptr, ec] = std::from_chars(begin, end, *value, std::chars_format::general);
    // Trailing text such as "1.5x" stops ptr before end; an empty field gives invalid_argument.
    if (ec == std::errc::invalid_argument || ptr != end) return NumberStatus::NotANumber;
    // For example "1e999".
    if (ec == std::errc::result_out_of_range) return NumberStatus::OutOfRange;
    if (!std::isfinite(*value)) return NumberStatus::NotFinite;
    return NumberStatus::Ok;
}

const char* NumberProblem(NumberStatus status) {
    switch (status) {
    case NumberStatus::Ok:
        break;
    case NumberStatus::NotANumber:
        return "is not a number";
    case NumberStatus::NotFinite:
        return "is not a finite number";
    case NumberStatus::OutOfRange:
        return "is out of the range of numbers";
    }
    // Ok has no wording, so it gives "".
    return "";
}

std::string Quote(std::string_view field) {
    std::string text;
    // At most 24 bytes are shown; any byte outside printable ASCII, each byte of a UTF-8 character
    // included, becomes '?'.
    for (size_t i = 0; i < field.size() && i < 24; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        text += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (field.size() > 24) text += "...";
    return "'" + text + "'";
}

std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

void SplitBlanks(std::string_view line, std::vector<std::string_view>* words) {
    words->clear();
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos]))
            ++pos;
        // Runs of blanks yield no empty words.
        if (pos > start) words->push_back(line.substr(start, pos - start));
    }
}

CLineWalker::CLineWalker(const char* text, std::size_t size) : m_rest(text, size) {
    // A UTF-8 byte order mark is dropped before the first line.
    if (m_rest.substr(0, 3) == "\xEF\xBB\xBF") m_rest.remove_prefix(3);
    // An empty text yields no lines at all.
    m_done = m_rest.empty();
}

bool CLineWalker::Next(std::string_view* line, int* number) {
    if (m_done) return false;
    *number = ++m_number;
    // A lone "\r" ends a line as well; "\r\n" is consumed below as one line end.
    const size_t end = m_rest.find_first_of("\r\n");
    *line = m_rest.substr(0, end);
    // The last line has no line end.
    if (end == std::string_view::npos) {
        m_done = true;
        return true;
    }
    const size_t next = (m_rest[end] == '\r' && end + 1 < m_rest.size() && m_rest[end + 1] == '\n')
                            ? end + 2
                            : end + 1;
    m_rest.remove_prefix(next);
    // A text that ends with a line end gives no extra empty line: "a\nb\n" gives two lines.
    m_done = m_rest.empty();
    return true;
}

std::string SizeProblem(const std::string& name, std::size_t size) {
    if (size <= limits::kMaxDataFileBytes) return "";
    // The limit is shown in whole MiB, by a shift of 20 bits.
    return name + ": larger than " + std::to_string(limits::kMaxDataFileBytes >> 20) + " MiB";
}

bool LoadDataFile(const std::string& path, std::string* text, std::string* error) {
    text->clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = path + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    char buffer[65536];
    bool tooLarge = false;
    for (;;) {
        // Reads 64 KiB at a time; a short read means end of file or an error, and ferror below
        // tells which.
        const size_t got = std::fread(buffer, 1, sizeof buffer, file);
        text->append(buffer, got);
        // Reading stops once the limit is passed, so at most one buffer's worth beyond the limit
        // is held.
        if (text->size() > limits::kMaxDataFileBytes) {
            tooLarge = true;
            break;
        }
        if (got < sizeof buffer) break;
    }
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which could change it.
    const int readErrno = errno;
    std::fclose(file);
    // A read error is reported ahead of the size.
    if (failed) {
        *error = path + ": cannot read (" + std::strerror(readErrno) + ")";
        return false;
    }
    if (tooLarge) {
        *error = SizeProblem(path, text->size());
        return false;
    }
    return true;
}

} // namespace tessarin
