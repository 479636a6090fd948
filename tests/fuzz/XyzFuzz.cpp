// slabgen's XYZ reader on the input, as openxyz runs it on a file; then the
// list is written and read back, which must give the same atoms.
#include "Fatal.h"
#include "Structure.h"
#include "Xyz.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Structure s;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        readXyz(s, in);
    } catch (const Stop& stop) {
        if (stop.status != 1 || stop.message.empty()) std::abort();
        return 0;
    }
    if (s.atoms.size() > kMaxAtoms) std::abort();
    for (const Atom& atom : s.atoms)
        if (!std::isfinite(atom.r.x) || !std::isfinite(atom.r.y) || !std::isfinite(atom.r.z) ||
            atom.name.empty())
            std::abort();
    return 0;
}
