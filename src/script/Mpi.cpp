#include "script/Mpi.h"

#include "base/Error.h"

// The C interface only (the deprecated C++ bindings would need their own
// library).
#define OMPI_SKIP_MPICXX 1
#define MPICH_SKIP_MPICXX 1
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tessarin::lua {

namespace {

// The process's MPI state, the one place it is kept: MPI itself is
// process-wide (started once, ended once), and so are the standard streams
// this file redirects.
struct CMpiProcess {
    bool started = false; // MPI_Init_thread done and MPI not yet shut down
    int rank = 0;
    int size = 1;
    long calls = 0;             // AgreeOnCall so far on this rank
    int keptStderr = -1;        // memory file holding a quiet rank's standard error
    int realStderr = -1;        // the original standard error of a quiet rank
    double waitSeconds = 0;     // wall time in AgreeOnCall and AllGatherValues
    double transferSeconds = 0; // wall time in AllGatherDoubles
};
CMpiProcess g_mpi;

// The standard error kept back that a failing rank writes: its end.
constexpr off_t kKeptTail = 64 * 1024;
// How long a failing rank other than 0 lets rank 0 go first.
constexpr useconds_t kRankGrace = 500 * 1000;

bool UnderLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

bool AllRanksWrite() {
    const char* value = std::getenv("TESSARIN_ALL_RANKS");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Standard output to /dev/null, standard error into a memory file.
void QuietenThisRank() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
    int kept = memfd_create("tessarin-stderr", 0);
    if (kept < 0) {
        FILE* file = std::tmpfile();
        kept = file != nullptr ? dup(fileno(file)) : -1;
    }
    if (kept < 0) return; // standard error stays as it is
    g_mpi.realStderr = dup(2);
    dup2(kept, 2);
    g_mpi.keptStderr = kept;
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Writes the end of the kept-back standard error to the real one, from a
// line start.
void WriteKeptStderr() {
    if (g_mpi.keptStderr < 0) return;
    const off_t size = lseek(g_mpi.keptStderr, 0, SEEK_END);
    if (size <= 0) return;
    const off_t start = std::max<off_t>(0, size - kKeptTail);
    std::vector<char> text(static_cast<size_t>(size - start));
    const ssize_t n = pread(g_mpi.keptStderr, text.data(), text.size(), start);
    if (n <= 0) return;
    size_t from = 0;
    if (start > 0) {
        const char* line = static_cast<const char*>(std::memchr(text.data(), '\n', n));
        from = line != nullptr ? static_cast<size_t>(line - text.data()) + 1 : 0;
    }
    WriteAll(g_mpi.realStderr, text.data() + from, static_cast<size_t>(n) - from);
}

[[noreturn]] void AbortAllRanks(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_mpi.keptStderr >= 0) {
        if (g_mpi.rank != 0) usleep(kRankGrace);
        WriteKeptStderr();
    }
    MPI_Abort(MPI_COMM_WORLD, status);
    _exit(status);
}

// Runs when the process ends (return from main, exit, os.exit, Fatal).
void EndMpi(int status, void*) {
    if (!g_mpi.started) return;
    if (status == 0) {
        std::fflush(stdout);
        try {
            AgreeOnCall("the end of the script", 0, 0);
        } catch (const CError& error) {
            std::fputs(error.what(), stderr);
            AbortAllRanks(1);
        }
        g_mpi.started = false;
        MPI_Finalize();
        return;
    }
    AbortAllRanks(status);
}

// Adds the wall time of its lifetime to a total.
class CExchangeTimer {
public:
    explicit CExchangeTimer(double& total)
        : m_total(total), m_start(std::chrono::steady_clock::now()) {}
    ~CExchangeTimer() {
        m_total +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    CExchangeTimer(const CExchangeTimer&) = delete;
    CExchangeTimer& operator=(const CExchangeTimer&) = delete;

private:
    double& m_total;
    std::chrono::steady_clock::time_point m_start;
};

// What a rank states in AgreeOnCall.
struct CCallRecord {
    char call[48];
    std::int64_t sequence;
    std::int64_t jobs;
    std::int64_t changes;
};

std::string Describe(const CCallRecord& record) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (call %lld, %lld jobs, %lld state changes)", record.call,
                  static_cast<long long>(record.sequence), static_cast<long long>(record.jobs),
                  static_cast<long long>(record.changes));
    return text;
}

} // namespace

void StartMpi(int* argc, char*** argv) {
    if (g_mpi.started || !UnderLauncher()) return;
    int provided = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    g_mpi.started = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &g_mpi.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &g_mpi.size);
    on_exit(EndMpi, nullptr);
    if (g_mpi.size > 1 && !AllRanksWrite()) {
        if (g_mpi.rank == 0)
            std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        else
            QuietenThisRank();
    }
}

int MpiRank() {
    return g_mpi.rank;
}

int MpiSize() {
    return g_mpi.size;
}

void AgreeOnCall(const char* call, long jobs, long stateChanges) {
    if (!g_mpi.started) return;
    CExchangeTimer timer(g_mpi.waitSeconds);
    CCallRecord mine{};
    std::snprintf(mine.call, sizeof mine.call, "%s", call);
    mine.sequence = ++g_mpi.calls;
    mine.jobs = jobs;
    mine.changes = stateChanges;
    std::vector<CCallRecord> all(static_cast<size_t>(g_mpi.size));
    MPI_Allgather(&mine, sizeof mine, MPI_BYTE, all.data(), sizeof mine, MPI_BYTE, MPI_COMM_WORLD);
    for (int r = 1; r < g_mpi.size; ++r) {
        if (std::memcmp(&all[0], &all[r], sizeof mine) == 0) continue;
        Fail("Error: the ranks are not at the same call: rank 0 is at %s, rank %d at %s\n",
             Describe(all[0]).c_str(), r, Describe(all[r]).c_str());
    }
}

std::vector<long> AllGatherValues(long value) {
    if (!g_mpi.started) return {value};
    CExchangeTimer timer(g_mpi.waitSeconds);
    std::vector<long> all(static_cast<size_t>(g_mpi.size));
    MPI_Allgather(&value, 1, MPI_LONG, all.data(), 1, MPI_LONG, MPI_COMM_WORLD);
    return all;
}

void AllGatherDoubles(const std::vector<double>& mine, std::vector<double>& all,
                      std::vector<int>& counts) {
    if (!g_mpi.started) {
        all = mine;
        counts.assign(1, static_cast<int>(mine.size()));
        return;
    }
    CExchangeTimer timer(g_mpi.transferSeconds);
    if (mine.size() > static_cast<size_t>(INT_MAX))
        Fail("Error: too many results to exchange between the ranks (%zu values)\n", mine.size());
    const int count = static_cast<int>(mine.size());
    counts.assign(static_cast<size_t>(g_mpi.size), 0);
    MPI_Allgather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
    std::vector<int> offsets(static_cast<size_t>(g_mpi.size), 0);
    long total = 0;
    for (int r = 0; r < g_mpi.size; ++r) {
        if (total > INT_MAX)
            Fail("Error: too many results to exchange between the ranks (%ld values)\n", total);
        offsets[r] = static_cast<int>(total);
        total += counts[r];
    }
    if (total > INT_MAX)
        Fail("Error: too many results to exchange between the ranks (%ld values)\n", total);
    all.assign(static_cast<size_t>(total), 0.0);
    MPI_Allgatherv(mine.data(), count, MPI_DOUBLE, all.data(), counts.data(), offsets.data(),
                   MPI_DOUBLE, MPI_COMM_WORLD);
}

namespace {

class CMpiRanks final : public CRanks {
public:
    int Rank() const override { return MpiRank(); }
    int Size() const override { return MpiSize(); }
    std::vector<long> AllGatherValues(long value) const override {
        return lua::AllGatherValues(value);
    }
    void AllGatherDoubles(const std::vector<double>& mine, std::vector<double>& all,
                          std::vector<int>& counts) const override {
        lua::AllGatherDoubles(mine, all, counts);
    }
};

} // namespace

const CRanks& MpiRanks() {
    static const CMpiRanks ranks;
    return ranks;
}

double MpiWaitSeconds() {
    return g_mpi.waitSeconds;
}

double MpiTransferSeconds() {
    return g_mpi.transferSeconds;
}

} // namespace tessarin::lua
