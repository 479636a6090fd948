#include "Xyz.h"

#include "Fatal.h"
#include "Lines.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

const char* skipBlanks(const char* p) {
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The atom count at the start of the line, read like the %i conversion of
// scanf (0x... hexadecimal, 0... octal). False when there is none or it does
// not fit an int.
bool readCount(const std::string& line, int& count) {
    const char* start = skipBlanks(line.c_str());
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 0);
    if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    count = static_cast<int>(value);
    return true;
}

// "name x y z ...": a word and three finite numbers; the rest is ignored.
bool readAtom(const std::string& line, Atom& atom) {
    const char* p = skipBlanks(line.c_str());
    const char* nameEnd = p;
    while (*nameEnd != '\0' && !std::isspace(static_cast<unsigned char>(*nameEnd)))
        ++nameEnd;
    if (nameEnd == p) return false;
    atom.name.assign(p, nameEnd);
    p = nameEnd;
    double* coordinates[] = {&atom.r.x, &atom.r.y, &atom.r.z};
    for (double* value : coordinates) {
        p = skipBlanks(p);
        char* end = nullptr;
        *value = std::strtod(p, &end);
        if (end == p || !std::isfinite(*value)) return false;
        p = end;
    }
    return true;
}

// What line `number` (from 1) of an XYZ file holds, for messages.
std::string lineContent(int number) {
    if (number == 1) return "the atom count";
    if (number == 2) return "the comment";
    return format("atom no. %i", number - 3);
}

// A name beside `target` that no file has yet, opened for writing.
std::FILE* createTemporary(const fs::path& target, std::string& name) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = format("%s.%08llx.tmp", target.string().c_str(),
                      static_cast<unsigned long long>(random() & 0xffffffffull));
        std::FILE* file = std::fopen(name.c_str(), "wx"); // fails if it exists
        if (file != nullptr) return file;
        if (errno != EEXIST) break;
    }
    return nullptr;
}

bool writeAtoms(std::FILE* file, const Structure& s) {
    if (std::fprintf(file, "%i\n\n", static_cast<int>(s.atoms.size())) < 0) return false;
    for (const Atom& atom : s.atoms)
        if (std::fprintf(file, "%s %f %f %f\n", atom.name.c_str(), atom.r.x, atom.r.y, atom.r.z) <
            0)
            return false;
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

// Removes the temporary file unless it has been renamed into place.
struct TemporaryFile {
    std::string name;
    bool kept = false;
    ~TemporaryFile() {
        if (!kept && !name.empty()) std::remove(name.c_str());
    }
};

} // namespace

void readXyz(Structure& s, const std::string& fileName) {
    std::error_code ignored;
    std::ifstream in;
    if (!fs::is_directory(fileName, ignored)) in.open(fileName);
    if (!in.is_open()) fail("Error: Cannot open file\n");
    readXyz(s, in, fileName);
}

void readXyz(Structure& s, std::istream& in, const std::string& fileName) {
    int lineNumber = 0;
    // The next line; false at the end of the file.
    auto next = [&](std::string& line) {
        ++lineNumber;
        const LineRead read = readLine(in, line);
        if (read == LineRead::TooLong)
            fail("Error: openxyz: line %i of %s (%s) is longer than %zu characters\n", lineNumber,
                 fileName.c_str(), lineContent(lineNumber).c_str(), kMaxLineLength);
        return read == LineRead::Line;
    };

    std::string line;
    int count = 0;
    // A count of 0 is an empty atom list (savexyz writes one); a negative
    // count reads no atoms.
    if (!next(line) || !readCount(line, count)) fail("Error: Could not read number of atoms\n");
    if (count > 0 && static_cast<size_t>(count) > kMaxAtoms - s.atoms.size())
        fail("Error: openxyz: %i atoms and the %zu held are more than %zu atoms\n", count,
             s.atoms.size(), kMaxAtoms);
    std::printf("  Number of atoms: %i\n", count);
    if (!next(line)) fail("Error: Could not read the comment line\n");
    for (int k = 0; k < count; ++k) {
        Atom atom;
        if (!next(line) || !readAtom(line, atom)) fail("Error reading atom no. %i\n", k);
        std::printf("  %i %s %f %f %f\n", k, atom.name.c_str(), atom.r.x, atom.r.y, atom.r.z);
        s.atoms.push_back(atom);
    }
}

void writeXyz(const Structure& s, const std::string& fileName) {
    std::error_code error;
    fs::path target = fileName;
    // Write through a symbolic link to the file it points to.
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (!error) target = resolved;
    }
    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);

    if (exists && !fs::is_regular_file(status)) {
        // A device, pipe or directory cannot be replaced by renaming: write to
        // it directly.
        std::FILE* file = std::fopen(target.c_str(), "w");
        if (file == nullptr) fail("Error: Cannot open file\n");
        const bool written = writeAtoms(file, s);
        if (std::fclose(file) != 0 || !written)
            fail("Error: Could not write file %s\n", fileName.c_str());
        return;
    }

    TemporaryFile temporary;
    std::FILE* file = createTemporary(target, temporary.name);
    if (file == nullptr) {
        temporary.name.clear();
        fail("Error: Cannot open file\n");
    }
    const bool written = writeAtoms(file, s);
    if (std::fclose(file) != 0 || !written)
        fail("Error: Could not write file %s\n", fileName.c_str());
    if (exists) fs::permissions(temporary.name, status.permissions(), error); // best effort
    if (std::rename(temporary.name.c_str(), target.c_str()) != 0)
        fail("Error: Could not write file %s\n", fileName.c_str());
    temporary.kept = true;
}
