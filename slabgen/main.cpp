// slabgen: prepares crystal structures for tessarin. Reads a command script,
// runs each command on one atom list and unit cell, and prints slab
// definitions as Lua lines.
#include "Fatal.h"
#include "Script.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s scriptfile\n", argc > 0 ? argv[0] : "slabgen");
        return 1;
    }
    std::ifstream script(argv[1]);
    if (!script.is_open()) {
        std::fprintf(stderr, "Error: Cannot open script file %s\n", argv[1]);
        return 1;
    }
    int status = 0;
    try {
        status = runScript(script);
    } catch (const Stop& stop) {
        std::fflush(stdout);
        std::fputs(stop.message.c_str(), stderr);
        status = stop.status;
    }
    // Lua lines lost on the way out must not look like success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "Error: Could not write standard output\n");
        return 1;
    }
    return status;
}
