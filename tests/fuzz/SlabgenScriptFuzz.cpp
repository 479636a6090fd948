// slabgen's script reader and commands on the input as a command script.
// The commands that reach files or the terminal (openxyz, savexyz, pause)
// have their arguments checked but do not run.  Every stop carries a
// message and status 1.
#include "Fatal.h"
#include "Script.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const int status = runScript(script, false);
        if (status != 0 && status != 1) std::abort();
    } catch (const Stop& stop) {
        if (stop.status != 1 || stop.message.empty()) std::abort();
    }
    return 0;
}
