/*
 * Runs a command script on one Structure. Each line is read with a length bound and split into
 * whitespace-separated words. The first word goes to runCommand with the rest as its arguments.
 * The line counter is used only in the too-long error.
 */
#include "Script.h"

#include "Commands.h"
#include "Fatal.h"
#include "Lines.h"
#include "Structure.h"

#include <cctype>
#include <cstdio>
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

} // namespace

int runScript(std::istream& script, bool touchFiles) {
    Structure structure;
    std::string line;
    size_t lineNumber = 0;
    for (;;) {
        const LineRead read = readLine(script, line);
        ++lineNumber;
        if (read == LineRead::End) break;
        if (read == LineRead::TooLong)
            fail("Error: line %zu of the script is longer than %zu characters\n", lineNumber,
                 kMaxLineLength);
        if (line.size() <= 2) continue;
        std::vector<std::string> words = splitWords(line);
        // A line of only whitespace yields no words, so an empty command name is printed and
        // passed on to runCommand.
        const std::string command = words.empty() ? std::string() : words.front();
        if (!command.empty() && command[0] == '#') continue;
        std::printf("Command:  %s\n", command.c_str());
        std::fflush(stdout);
        if (!words.empty()) words.erase(words.begin());
        if (!runCommand(structure, command, words, touchFiles)) {
            std::printf("Command not found\n");
            return 1;
        }
    }
    // End also covers read errors; badbit tells a failed read apart from a normal end of input.
    if (script.bad()) fail("Error: Cannot read script file\n");
    return 0;
}
