// slabgen's script reader and commands on the input as a command script.
// The commands that reach files or the terminal (openxyz, savexyz, pause)
// have their arguments checked but do not run.  Every stop carries a
// message and status 1; a line is refused as too long only when the line it
// names is.
#include "Fatal.h"
#include "FuzzInput.h"
#include "Lines.h"
#include "Script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream script(text);
    try {
        const int status = runScript(script, false);
        if (status != 0 && status != 1) std::abort();
    } catch (const Stop& stop) {
        if (stop.status != 1 || stop.message.empty()) std::abort();
        int line = 0;
        if (std::sscanf(stop.message.c_str(), "Error: line %d of the script", &line) == 1 &&
            !LineLongerThan(text, line, kMaxLineLength))
            std::abort();
    }
    return 0;
}
