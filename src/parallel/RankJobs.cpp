/*
 * Runs one contiguous block of jobs per rank on that rank's thread pool, then agrees over all
 * ranks on the lowest stopping job and either replays that stop or exchanges every job's packed
 * results. RankBlock picks the block, and RunFirstAlone runs it, with every failure turned into a
 * record in one CFirstStop shared by the pool's threads. Each rank's record is encoded as one long
 * and gathered, so all ranks reach the same decision from the same numbers. Only when nothing
 * stopped are results packed, gathered with AllGatherDoubles and unpacked on the ranks that did
 * not run them.
 */
#include "parallel/RankJobs.h"

#include "base/Error.h"

#include <climits>
#include <exception>
#include <mutex>
#include <new>

namespace tessarin {

namespace {

// How a rank's block ended, exchanged as one number: job * kKinds + kind.
enum EStop : long { kRan = 0, kReturnedFalse = 1, kThrew = 2, kOutOfMemory = 3, kKinds = 4 };

// The first stopping job of this rank's block, with its exception.
class CFirstStop {
public:
    // Keeps only the lowest job: if job 7 records first and job 3 later, job 3 replaces it; a
    // later call with 9 returns early.
    void Record(int job, EStop kind, std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_job >= 0 && m_job < job) return;
        m_job = job;
        m_kind = kind;
        m_error = error;
    }
    // Without a stop: count (beyond every job).
    long Code(int count) const {
        // Example: job 5 threw gives 5*4+2 = 22. With no stop and count 10 it gives 40, above any
        // real code, whose maximum is (count-1)*4+3.
        return m_job < 0 ? long(count) * kKinds : m_job * kKinds + m_kind;
    }
    std::exception_ptr Error() const { return m_error; }

private:
    std::mutex m_mutex;
    int m_job = -1;
    EStop m_kind = kRan;
    std::exception_ptr m_error;
};

// The first job alone on the calling thread, then the others on the pool.
bool RunFirstAlone(CThreadPool& pool, const CJobBlock& block, const CThreadPool::Job& job,
                   const CThreadPool::Finished& finished) {
    const int count = block.end - block.begin;
    if (count <= 0) return true;
    // A failing first job returns before the pool starts, so no other job of the block runs.
    if (!job(block.begin, 0)) return false;
    if (finished) finished(block.begin);
    // The pool numbers its jobs from 0, so they are shifted back: for block {4, 8}, job 4 runs
    // here and pool jobs 0, 1, 2 become jobs 5, 6, 7.
    return pool.Run(
        count - 1, [&](int j, int worker) { return job(block.begin + 1 + j, worker); },
        [&](int j) {
            if (finished) finished(block.begin + 1 + j);
        });
}

} // namespace

CJobBlock RankBlock(int count, int rank, int ranks) {
    // With one rank or no jobs the whole range is returned, and a negative count gives the empty
    // block {0, 0}.
    if (count <= 0 || ranks <= 1) return {0, count > 0 ? count : 0};
    const int base = count / ranks;
    const int extra = count % ranks;
    // Example count 10, ranks 3: base 3, extra 1, so rank 0 gets {0, 4}, rank 1 {4, 7} and rank 2
    // {7, 10}.
    const int begin = rank * base + (rank < extra ? rank : extra);
    return {begin, begin + base + (rank < extra ? 1 : 0)};
}

double CPackedReader::Next() {
    // Running past this rank's slice means the packing and unpacking sides disagree, and Fail
    // reports it.
    if (m_next == m_end) Fail("Error: the results received from another rank are incomplete\n");
    return *m_next++;
}

bool RunOnRanks(const CRanks& processes, CThreadPool& pool, int count, const CThreadPool::Job& job,
                const CThreadPool::Finished& finished, const JobPack& pack,
                const JobUnpack& unpack) {
    const int rank = processes.Rank();
    const int ranks = processes.Size();
    const CJobBlock mine = RankBlock(count, rank, ranks);
    const bool reports = rank == 0 && finished;

    CFirstStop stop;
    RunFirstAlone(
        pool, mine,
        [&](int j, int worker) {
            // Every failure becomes a record and false, so the pool itself sees no exception and
            // stops handing out higher jobs. Out of memory is kept apart so other ranks throw
            // bad_alloc instead of replaying the job.
            try {
                if (job(j, worker)) return true;
                stop.Record(j, kReturnedFalse, nullptr);
            } catch (const std::bad_alloc&) {
                stop.Record(j, kOutOfMemory, std::current_exception());
            } catch (...) {
                stop.Record(j, kThrew, std::current_exception());
            }
            return false;
        },
        [&](int j) {
            if (reports) finished(j);
        });

    // The first stopping job over all ranks, and the rank that ran it.
    const std::vector<long> codes = processes.AllGatherValues(stop.Code(count));
    // The start value means "no stop", so the minimum over the gathered codes is the lowest
    // stopping job, or count when none stopped.
    long first = long(count) * kKinds;
    int owner = rank;
    for (int r = 0; r < ranks; ++r) {
        if (codes[r] < first) {
            first = codes[r];
            owner = r;
        }
    }
    const int firstJob = static_cast<int>(first / kKinds);
    // Rank 0's block begins at job 0, so these are the other ranks' jobs below the first stop;
    // when rank 0 stopped itself, firstJob < mine.end and nothing is added.
    if (reports)
        for (int j = mine.end; j < firstJob; ++j)
            finished(j);

    if (firstJob < count) {
        // The rank that ran the stopping job hands back its own exception, or false.
        if (owner == rank) {
            if (stop.Error()) std::rethrow_exception(stop.Error());
            return false;
        }
        if (first % kKinds == kOutOfMemory) throw std::bad_alloc();
        // Every other rank runs the job itself as worker 0, expecting the same throw or false; one
        // that returns true ends in Fail.
        if (!job(firstJob, 0)) return false;
        Fail("Error: job %d failed on rank %d but not on rank %d: the ranks do not hold the same "
             "state\n",
             firstJob, owner, rank);
    }

    if (ranks == 1) return true;
    std::vector<double> packed;
    // Each block is packed in job order, which the unpacking loop follows through RankBlock.
    for (int j = mine.begin; j < mine.end; ++j)
        pack(j, packed);
    std::vector<double> all;
    std::vector<int> counts;
    processes.AllGatherDoubles(packed, all, counts);
    const double* next = all.data();
    // counts[r] marks rank r's slice in the joined buffer; this rank's own slice is skipped, and a
    // slice with values left over is reported.
    for (int r = 0; r < ranks; ++r) {
        const double* end = next + counts[r];
        if (r != rank) {
            CPackedReader in(next, end);
            const CJobBlock block = RankBlock(count, r, ranks);
            for (int j = block.begin; j < block.end; ++j)
                unpack(j, in);
            if (!in.AtEnd()) Fail("Error: the results received from another rank do not fit\n");
        }
        next = end;
    }
    return true;
}

} // namespace tessarin
