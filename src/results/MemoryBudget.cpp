/*
 * Works out how much memory the calculations may use and checks workspace counts against it.
 * MachineMemoryBudget starts from the physical memory and lowers the figure to any smaller cgroup
 * limit, which LimitInFile reads. ParseMemoryLimit reads a user setting that can take the place of
 * that figure. WorkspacesWithinBudget compares one workspace's size with a budget, and
 * OverBudgetMessage builds the refusal text, with sizes written by MemorySizeText.
 */
#include "results/MemoryBudget.h"

#include "base/Error.h"
#include "engine/Model.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>

namespace tessarin {

namespace {

// The number in the file at path (a cgroup limit), or SIZE_MAX when it is
// absent, unreadable or "max".
size_t LimitInFile(const char* path) {
    std::ifstream file(path);
    std::string text;
    // A file holding "max" fails the digit test at its first character and gives SIZE_MAX, so an
    // unlimited cgroup never lowers the budget.
    if (!(file >> text)) return SIZE_MAX;
    size_t bytes = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return SIZE_MAX;
        const size_t digit = static_cast<size_t>(c - '0');
        // bytes * 10 + digit fits only while bytes <= (SIZE_MAX - digit) / 10; a limit too big for
        // size_t counts as no limit.
        if (bytes > (SIZE_MAX - digit) / 10) return SIZE_MAX;
        bytes = bytes * 10 + digit;
    }
    return text.empty() ? SIZE_MAX : bytes;
}

} // namespace

CMemoryBudget MachineMemoryBudget() {
    CMemoryBudget budget;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // The product is checked before it is formed; if sysconf reports -1, the budget stays SIZE_MAX
    // with an empty source.
    if (pages > 0 && pageSize > 0 && static_cast<size_t>(pages) <= SIZE_MAX / pageSize) {
        budget.bytes = static_cast<size_t>(pages) * static_cast<size_t>(pageSize);
        budget.source = "physical memory";
    }
    const struct {
        const char* path;
        const char* source;
    } cgroups[] = {{"/sys/fs/cgroup/memory.max", "cgroup memory.max"},
                   {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "cgroup memory.limit_in_bytes"}};
    // Each file that is absent or unreadable gives SIZE_MAX and changes nothing; the smallest
    // limit found wins.
    for (const auto& cgroup : cgroups) {
        const size_t limit = LimitInFile(cgroup.path);
        if (limit < budget.bytes) {
            budget.bytes = limit;
            budget.source = cgroup.source;
        }
    }
    return budget;
}

bool ParseMemoryLimit(const char* text, size_t* bytes) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    // At least one digit is required, so empty text, a sign or a leading unit is refused.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    size_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        const size_t digit = static_cast<size_t>(*p - '0');
        if (value > (SIZE_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    int shift = 0;
    // Only one unit letter is consumed, so "8GB" leaves 'B' behind and fails the end check below.
    switch (*p) {
    case 'k':
    case 'K':
        shift = 10;
        break;
    case 'm':
    case 'M':
        shift = 20;
        break;
    case 'g':
    case 'G':
        shift = 30;
        break;
    case 't':
    case 'T':
        shift = 40;
        break;
    default:
        break;
    }
    if (shift > 0) ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0' || value == 0) return false;
    // Example: for "8G", value is 8 and shift is 30; 8 <= SIZE_MAX >> 30, so bytes becomes
    // 8589934592.
    if (value > (SIZE_MAX >> shift)) return false;
    *bytes = value << shift;
    return true;
}

std::string MemorySizeText(double bytes) {
    const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = 0;
    // The unit < 6 bound stops at EiB, the last entry of units.
    while (bytes >= 1024.0 && unit < 6) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    // Whole bytes are printed without decimals; larger units use three significant digits, so 1536
    // bytes becomes "1.5 KiB".
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.3g %s", bytes, units[unit]);
    return text;
}

int WorkspacesWithinBudget(size_t bytesEach, int wanted, const CMemoryBudget& budget) {
    if (wanted < 1) wanted = 1;
    if (bytesEach > budget.bytes) return 0;
    // A zero-byte workspace always fits.
    const size_t fit = bytesEach == 0 ? SIZE_MAX : budget.bytes / bytesEach;
    // Example: a 10 GiB budget, 3 GiB each and 8 wanted give fit = 3, so the result is 3; min with
    // wanted keeps the cast to int in range.
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(wanted), fit));
}

std::string OverBudgetMessage(size_t bytesEach, const CMemoryBudget& budget, const CModel& model,
                              const char* what) {
    return FormatMessage(
        "Error: %s with %d beams (LMAX %d) needs about %s for one calculation, "
        "more than the %s of memory it may use (%s)\n",
        what, model.lattice.N, model.lmax, MemorySizeText(static_cast<double>(bytesEach)).c_str(),
        MemorySizeText(static_cast<double>(budget.bytes)).c_str(), budget.source.c_str());
}

} // namespace tessarin
