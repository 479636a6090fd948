// slabgen's XYZ reader on the input, as openxyz runs it on a file. Every
// stop carries a message and status 1; a line is refused as too long only
// when the line it names is; the atoms read have names and finite positions.
#include "Fatal.h"
#include "Lines.h"
#include "Structure.h"
#include "Xyz.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Whether line `number` (from 1) of the text holds more than kMaxLineLength
// characters.
bool lineTooLong(const std::string& text, int number) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < number; ++k)
        if (!std::getline(in, line)) return false;
    return line.size() > kMaxLineLength;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Structure s;
    std::istringstream in(text);
    try {
        readXyz(s, in, "input");
    } catch (const Stop& stop) {
        if (stop.status != 1 || stop.message.empty()) std::abort();
        int line = 0;
        if (std::sscanf(stop.message.c_str(), "Error: openxyz: line %d of input", &line) == 1 &&
            !lineTooLong(text, line))
            std::abort();
        return 0;
    }
    if (s.atoms.size() > kMaxAtoms) std::abort();
    for (const Atom& atom : s.atoms)
        if (!std::isfinite(atom.r.x) || !std::isfinite(atom.r.y) || !std::isfinite(atom.r.z) ||
            atom.name.empty())
            std::abort();
    return 0;
}
