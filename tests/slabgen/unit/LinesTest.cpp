// Bounded line reading: what each input gives, line by line, up to the
// limit and one character past it.
#include "Lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Pairs each result with the text read; equality compares both, so a case fails on a wrong result
// or a wrong line.
struct Read {
    LineRead result;
    std::string line;
    bool operator==(const Read& o) const { return result == o.result && line == o.line; }
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
    // Indexed by the integer value of the LineRead, so the names must follow the order of its
    // enumerators; the report gives only the line length, keeping long or zero-byte lines
    // readable.
    const char* names[] = {"Line", "End", "TooLong"};
    return out << names[static_cast<int>(r.result)] << " (" << r.line.size() << " characters)";
}

// Every read until End or TooLong.
std::vector<Read> readAll(const std::string& text) {
    std::istringstream in(text);
    std::vector<Read> reads;
    // Reads until the first result other than Line and keeps that last read too, so every expected
    // list ends in End or TooLong.
    for (;;) {
        Read r;
        r.result = readLine(in, r.line);
        reads.push_back(r);
        if (r.result != LineRead::Line) return reads;
    }
}

TEST(ReadLine, GivesEachLineAndRefusesOneOverTheLimit) {
    // One line at exactly the limit is accepted; one character more gives TooLong, with the first
    // kMaxLineLength characters left in the line.
    const std::string longest(kMaxLineLength, 'x');
    const std::string tooLong(kMaxLineLength + 1, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::vector<Read> reads;
    };
    // With 3 * kMaxLineLength zero bytes and no newline, reading stops at the first TooLong, so
    // the rest is never reached.
    const Case cases[] = {
        {"empty input", "", {{LineRead::End, ""}}},
        {"one line", "a b\n", {{LineRead::Line, "a b"}, {LineRead::End, ""}}},
        {"last line without end",
         "a\nb",
         {{LineRead::Line, "a"}, {LineRead::Line, "b"}, {LineRead::End, ""}}},
        {"empty lines", "\n\n", {{LineRead::Line, ""}, {LineRead::Line, ""}, {LineRead::End, ""}}},
        {"carriage return kept", "a\r\n", {{LineRead::Line, "a\r"}, {LineRead::End, ""}}},
        {"zero bytes kept",
         std::string("a\0b\n", 4),
         {{LineRead::Line, std::string("a\0b", 3)}, {LineRead::End, ""}}},
        {"longest line", longest + "\n", {{LineRead::Line, longest}, {LineRead::End, ""}}},
        {"longest line, no end", longest, {{LineRead::Line, longest}, {LineRead::End, ""}}},
        {"one too long", tooLong + "\n", {{LineRead::TooLong, longest}}},
        {"too long after a line",
         "a\n" + tooLong,
         {{LineRead::Line, "a"}, {LineRead::TooLong, longest}}},
        {"zero bytes without end",
         std::string(3 * kMaxLineLength, '\0'),
         {{LineRead::TooLong, std::string(kMaxLineLength, '\0')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.text), c.reads);
    }
}

} // namespace
