// Reading one line of text with a bounded length: the command script, XYZ
// files and the line `pause` waits for. A file without line ends (such as
// /dev/zero) is refused after kMaxLineLength characters instead of being
// held in memory until it runs out.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// The longest line read (characters before the '\n').
constexpr size_t kMaxLineLength = 65536;

enum class LineRead {
    Line,    // a line, without its '\n' (the last line may lack one)
    End,     // nothing left to read, or a read error (the stream tells which)
    TooLong, // more than kMaxLineLength characters before the '\n'
};

// Reads up to the next '\n' into `line`. After TooLong, `line` holds the
// first kMaxLineLength characters and the line's rest is partly unread.
// At End the stream has failbit set, as after std::getline.
LineRead readLine(std::istream& in, std::string& line);
