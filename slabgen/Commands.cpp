/*
 * Runs one slabgen command line against a Structure. A static table pairs each command name with
 * its parameter list and handler. runCommand finds the entry, and parseArgs turns the words into
 * Args by position, filling in defaults and failing on missing or malformed words. The handler
 * then edits the structure. After every handler the positions and cell are checked finite, so no
 * command leaves a structure that cannot be saved.
 */
#include "Commands.h"

#include "AtomList.h"
#include "Cell.h"
#include "Fatal.h"
#include "Layers.h"
#include "Lines.h"
#include "Xyz.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

enum class Kind { Word, Integer, Real };

enum class Presence {
    Required,  // an error when left out
    Defaulted, // left out: takes the default
    Optional,  // left out: the handler sees it missing
};

// fallback is read only for Defaulted parameters; Required and Optional ones carry 0.
struct Param {
    const char* name;
    Kind kind;
    Presence presence;
    double fallback; // the default of a Defaulted parameter
};

// The arguments of one command line, after checking against the table.
class Args {
public:
    // word keeps the text as given for every kind; number holds the converted value, the fallback,
    // or 0 for a missing Optional parameter.
    struct Value {
        bool given = false;
        std::string word;
        double number = 0.0;
    };

    // One value per table parameter in table order, so handlers read them by position.
    std::vector<Value> values;

    bool has(size_t i) const { return values[i].given; }
    const std::string& word(size_t i) const { return values[i].word; }
    double real(size_t i) const { return values[i].number; }
    // The cast cannot overflow for Integer parameters: parse keeps their values within int, and
    // their fallbacks come from int.
    int integer(size_t i) const { return static_cast<int>(values[i].number); }
};

using Handler = void (*)(Structure&, const Args&);

struct Command {
    const char* name;
    std::vector<Param> params;
    Handler run;
};

// Without a fallback a parameter is Required; with one it is Defaulted.
Param word(const char* name) {
    return {name, Kind::Word, Presence::Required, 0.0};
}
Param integer(const char* name) {
    return {name, Kind::Integer, Presence::Required, 0.0};
}
Param integer(const char* name, int fallback) {
    return {name, Kind::Integer, Presence::Defaulted, static_cast<double>(fallback)};
}
Param real(const char* name) {
    return {name, Kind::Real, Presence::Required, 0.0};
}
Param real(const char* name, double fallback) {
    return {name, Kind::Real, Presence::Defaulted, fallback};
}
Param optionalReal(const char* name) {
    return {name, Kind::Real, Presence::Optional, 0.0};
}

// Reads and discards one line from standard input; a line longer than kMaxLineLength ends the
// program.
void pause() {
    std::printf("Press enter to continue\n");
    std::fflush(stdout);
    std::string ignored;
    if (readLine(std::cin, ignored) == LineRead::TooLong)
        fail("Error: pause: the line on standard input is longer than %zu characters\n",
             kMaxLineLength);
}

// Built once on first use. runCommand takes the first entry whose name matches, so names must stay
// unique.
const std::vector<Command>& commandTable() {
    static const std::vector<Command> table = {
        {"openxyz",
         {word("file name")},
         [](Structure& s, const Args& a) { readXyz(s, a.word(0)); }},
        {"savexyz",
         {word("file name")},
         [](Structure& s, const Args& a) { writeXyz(s, a.word(0)); }},
        {"unitcell",
         {real("a", 1), real("b", 1), real("c", 1), real("alpha", 90), real("beta", 90),
          real("gamma", 90)},
         [](Structure& s, const Args& a) {
             // With every argument left out this builds the unit cube: lengths 1, angles 90.
             s.cell = cellFromLengthsAndAngles(a.real(0), a.real(1), a.real(2), a.real(3),
                                               a.real(4), a.real(5));
             printCellVectors(s.cell);
         }},
        {"printunitcellvectors", {}, [](Structure& s, const Args&) { printCellVectors(s.cell); }},
        {"findcubiccell", {}, [](Structure& s, const Args&) { findCubicCell(s); }},
        {"findneighbors", {}, [](Structure& s, const Args&) { findNeighbors(s); }},
        {"check", {}, [](Structure& s, const Args&) { checkOutside(s); }},
        {"removeoutside", {}, [](Structure& s, const Args&) { removeOutside(s); }},
        {"reduce", {}, [](Structure& s, const Args&) { reduceTranslates(s); }},
        {"expand",
         {integer("first", -2), integer("last", 2)},
         [](Structure& s, const Args& a) { expandTranslates(s, a.integer(0), a.integer(1)); }},
        {"sort", {}, [](Structure& s, const Args&) { sortByZ(s); }},
        {"rotatex",
         {real("angle")},
         [](Structure& s, const Args& a) { rotate(s, Axis::X, a.real(0)); }},
        {"rotatey",
         {real("angle")},
         [](Structure& s, const Args& a) { rotate(s, Axis::Y, a.real(0)); }},
        {"rotatez",
         {real("angle")},
         [](Structure& s, const Args& a) { rotate(s, Axis::Z, a.real(0)); }},
        {"moveatom",
         {integer("atom number"), real("dx"), real("dy"), real("dz")},
         [](Structure& s, const Args& a) {
             moveAtom(s, a.integer(0), {a.real(1), a.real(2), a.real(3)});
         }},
        {"atomdistance",
         {optionalReal("tolerance")},
         [](Structure& s, const Args& a) {
             // Without an argument the tolerance is left as it is.
             if (a.has(0)) s.tolerance = a.real(0);
         }},
        {"buildlayers",
         {integer("number of slabs")},
         [](Structure& s, const Args& a) { buildLayers(s, a.integer(0), PositionStyle::Plain); }},
        {"buildlayersstep",
         {integer("number of slabs")},
         [](Structure& s, const Args& a) {
             buildLayers(s, a.integer(0), PositionStyle::GridSplit);
         }},
        {"pause", {}, [](Structure&, const Args&) { pause(); }},
    };
    return table;
}

Args::Value parse(const Command& command, const Param& param, const std::string& text) {
    Args::Value value;
    value.given = true;
    value.word = text;
    if (param.kind == Kind::Word) return value;
    const char* start = text.c_str();
    char* end = nullptr;
    // Cleared first so that an ERANGE can only come from this strtol.
    errno = 0;
    if (param.kind == Kind::Integer) {
        const long number = std::strtol(start, &end, 10);
        // The whole text must convert: "12x" and "" fail, and so does "3.0".
        if (end == start || *end != '\0')
            fail("Error: %s: %s must be a whole number, not '%s'\n", command.name, param.name,
                 text.c_str());
        // The long is also checked against the int range, since long may be wider than int.
        if (errno == ERANGE || number < INT_MIN || number > INT_MAX)
            fail("Error: %s: %s %s is out of range\n", command.name, param.name, text.c_str());
        value.number = static_cast<double>(number);
    } else {
        value.number = std::strtod(start, &end);
        // strtod accepts "inf" and "nan" and turns "1e999" into infinity; the isfinite test
        // rejects all of these.
        if (end == start || *end != '\0' || !std::isfinite(value.number))
            fail("Error: %s: %s must be a number, not '%s'\n", command.name, param.name,
                 text.c_str());
    }
    return value;
}

Args parseArgs(const Command& command, const std::vector<std::string>& words) {
    Args args;
    for (size_t i = 0; i < command.params.size(); ++i) {
        const Param& param = command.params[i];
        if (i < words.size()) {
            args.values.push_back(parse(command, param, words[i]));
            continue;
        }
        // A parameter beyond the given words: a Required one fails, a Defaulted one is marked
        // given with its fallback, and an Optional one stays not given.
        if (param.presence == Presence::Required)
            fail("Error: %s: missing %s\n", command.name, param.name);
        Args::Value value;
        value.given = param.presence == Presence::Defaulted;
        value.number = param.fallback;
        args.values.push_back(value);
    }
    return args; // further words are ignored
}

} // namespace

// Returns false only when no command has that name. Arguments are parsed, and bad ones fail,
// before touchFiles is consulted, so a run with touchFiles false still checks every line.
bool runCommand(Structure& s, const std::string& name, const std::vector<std::string>& words,
                bool touchFiles) {
    for (const Command& command : commandTable()) {
        if (name != command.name) continue;
        const Args args = parseArgs(command, words);
        // openxyz, savexyz and pause read or write outside the structure; with touchFiles false
        // they count as handled without running.
        const bool reachesOutside = name == "openxyz" || name == "savexyz" || name == "pause";
        if (reachesOutside && !touchFiles) return true;
        command.run(s, args);
        // Runs after every handler that ran, naming the command in its message.
        requireFinitePositions(s, command.name);
        return true;
    }
    return false;
}
