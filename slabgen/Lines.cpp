#include "Lines.h"

LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    // Read in chunks by istream::getline, which finds the '\n' in the
    // stream's buffer at once; a chunk that fills up (failbit without
    // eofbit) is continued.
    char chunk[4096];
    for (bool first = true;; first = false) {
        in.getline(chunk, sizeof chunk);
        if (in.bad()) return LineRead::End;
        const auto got = static_cast<size_t>(in.gcount()); // with the '\n', if taken
        const bool full = in.fail() && !in.eof();
        if (in.eof() && got == 0) return first ? LineRead::End : LineRead::Line;
        const size_t stored = full || in.eof() ? got : got - 1;
        if (stored > kMaxLineLength - line.size()) {
            line.append(chunk, kMaxLineLength - line.size());
            return LineRead::TooLong;
        }
        line.append(chunk, stored);
        if (!full) return LineRead::Line;
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
}
