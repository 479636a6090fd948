// Pieces shared by the readers of text-based data files: loading a file
// with the size limit, walking its lines, splitting fields and reading
// numbers, and quoting a field in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

enum class NumberStatus { Ok, NotANumber, NotFinite, OutOfRange };

// A decimal number filling the whole field: optional sign, digits with an
// optional point, optional exponent ("1", "+2.5", "-3e-4", ".5", "5.").
// Hexadecimal numbers, "nan" and "inf" are refused (NotANumber, NotFinite),
// as are values beyond the range of doubles (OutOfRange).
NumberStatus ParseNumber(std::string_view field, double* value);

// "is not a number", "is not a finite number", "is out of the range of
// numbers" (for "field 2 'abc' ..." messages); "" for Ok.
const char* NumberProblem(NumberStatus status);

// A field as it may be shown in a message: in single quotes, at most 24
// characters (then "..."), anything unprintable as '?'.
std::string Quote(std::string_view field);

// A number in a message: "%g" (six significant digits).
std::string NumberText(double value);

bool IsBlank(char c); // blank, tab, vertical tab, form feed

// The blank-separated words of a line.
void SplitBlanks(std::string_view line, std::vector<std::string_view>* words);

// The line of a text: call Next until it returns false.  Lines end with
// "\n", "\r\n" or "\r"; a UTF-8 byte order mark at the start is skipped.
// `number` counts from 1.
class CLineWalker {
public:
    CLineWalker(const char* text, std::size_t size);
    bool Next(std::string_view* line, int* number);

private:
    std::string_view m_rest;
    int m_number = 0;
    bool m_done = false;
};

// Reads the whole file at `path` into `text`.  Files larger than
// limits::kMaxDataFileBytes are refused.  On failure false and `error` is
// "<path>: cannot open (<reason>)", "<path>: cannot read (<reason>)" or
// "<path>: larger than 64 MiB".
bool LoadDataFile(const std::string& path, std::string* text, std::string* error);

// "<name>: larger than 64 MiB" when size exceeds the limit, else "".
std::string SizeProblem(const std::string& name, std::size_t size);

} // namespace tessarin
