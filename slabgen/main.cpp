// slabgen: prepares crystal structures for tessarin. Reads a command script,
// runs each command on one atom list and unit cell, and prints slab
// definitions as Lua lines.
#include "Commands.h"
#include "Fatal.h"
#include "Structure.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

int runScript(std::ifstream& script) {
    Structure structure;
    std::string line;
    while (std::getline(script, line)) {
        if (line.size() <= 2) continue;
        std::vector<std::string> words = splitWords(line);
        const std::string command = words.empty() ? std::string() : words.front();
        if (!command.empty() && command[0] == '#') continue;
        std::printf("Command:  %s\n", command.c_str());
        std::fflush(stdout);
        if (!words.empty()) words.erase(words.begin());
        if (!runCommand(structure, command, words)) {
            std::printf("Command not found\n");
            return 1;
        }
    }
    if (script.bad()) fail("Error: Cannot read script file\n");
    return 0;
}

} // namespace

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
