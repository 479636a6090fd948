// slabgen's XYZ reader on the input, as openxyz runs it on a file. Every
// stop carries a message and status 1; a line is refused as too long only
// when the line it names is; the atoms read have names and finite positions.
#include "Fatal.h"
#include "FuzzInput.h"
#include "Lines.h"
#include "Structure.h"
#include "Xyz.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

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
            !LineLongerThan(text, line, kMaxLineLength))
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
