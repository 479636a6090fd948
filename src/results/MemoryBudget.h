// The memory budget of the calculations: a calculation whose workspaces
// would not fit is refused before it allocates anything, with a line on
// standard error and std::bad_alloc (the script error "out of memory"),
// instead of being killed by the system when its pages are touched (with
// overcommit every single allocation succeeds).
//
// The budget is the memory of the machine: the physical memory
// (sysconf(_SC_PHYS_PAGES) pages of sysconf(_SC_PAGESIZE) bytes), or the
// memory limit of the cgroup the program runs in when that is smaller
// (/sys/fs/cgroup/memory.max, cgroup v2; /sys/fs/cgroup/memory/
// memory.limit_in_bytes, v1).  Swap is not counted: a calculation that only
// fits with swap would run for ages.  The environment variable
// TESSARIN_MEMORY_LIMIT replaces it (see ParseMemoryLimit).
//
// What a calculation needs is the upper estimate of engine/MemoryEstimate.h
// for each workspace it fills: one for vovu.Scatter and the fields, one per
// thread for the queue and the scans.  With threads, the run takes as many
// threads as fit (at least one; results never depend on the thread count)
// and is refused only when one workspace does not fit.  Memory held
// elsewhere (the workspace of an earlier calculation kept for the next,
// the queue's results, other programs) is not counted: the budget catches
// calculations that cannot fit at all, not every one that might not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessarin {

class CModel;

struct CMemoryBudget {
    size_t bytes = SIZE_MAX; // SIZE_MAX: no budget
    std::string source;      // where the figure comes from, for the message
};

// The budget of this machine, as described above.
CMemoryBudget MachineMemoryBudget();

// Reads a TESSARIN_MEMORY_LIMIT setting: a whole number of bytes > 0, with
// an optional suffix K, M, G or T (powers of 1024, either case), blanks
// around allowed ("8G", "512 M", "1000000000").  false (bytes untouched) for
// anything else, or a value beyond what size_t holds.
bool ParseMemoryLimit(const char* text, size_t* bytes);

// The number of workspaces of bytesEach bytes, out of `wanted` (at least 1),
// that fit in the budget: min(wanted, budget / bytesEach); 0 when not even
// one fits.
int WorkspacesWithinBudget(size_t bytesEach, int wanted, const CMemoryBudget& budget);

// The message for a calculation `what` on the model whose one workspace of
// bytesEach bytes does not fit in the budget: "Error: <what> with <N> beams
// (LMAX <l>) needs about <size> for one calculation, more than the <size> of
// memory it may use (<source>)\n".
std::string OverBudgetMessage(size_t bytesEach, const CMemoryBudget& budget, const CModel& model,
                              const char* what);

// A size in bytes as text with a binary unit: "512 B", "3.2 MiB", "1.5 GiB".
std::string MemorySizeText(double bytes);

} // namespace tessarin
