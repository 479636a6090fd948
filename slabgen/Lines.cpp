#include "Lines.h"

LineRead readLine(std::istream& in, std::string& line) {
    using Traits = std::istream::traits_type;
    line.clear();
    Traits::int_type c = in.get();
    if (Traits::eq_int_type(c, Traits::eof())) return LineRead::End;
    while (!Traits::eq_int_type(c, Traits::eof()) && c != '\n') {
        if (line.size() == kMaxLineLength) return LineRead::TooLong;
        line.push_back(Traits::to_char_type(c));
        c = in.get();
    }
    return LineRead::Line;
}
