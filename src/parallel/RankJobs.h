// Independent jobs on all ranks (parallel/Ranks.h) and on the threads of each.
//
// Jobs 0 ... count-1 are split into contiguous blocks, one per rank, whose
// sizes differ by at most one (the lower ranks take the extra jobs): the jobs
// of a queue or scan cost about the same, so equal blocks balance the ranks,
// and contiguous blocks let rank 0 report its own jobs' progress as they
// finish, in job order.  Within a rank the block runs on a thread pool, its
// first job alone on the calling thread (so that a film that cannot be built
// reports its message once), the rest in index order on the pool's workers.
//
// Afterwards every rank holds every job's results: each job's results are
// packed into doubles, exchanged, and unpacked on the other ranks bit for
// bit, so a result never depends on the rank, the thread or their counts.
// Alone (one rank) nothing is exchanged and RunOnRanks is the pool run it
// always was.
#pragma once

#include "parallel/Ranks.h"
#include "parallel/ThreadPool.h"

#include <functional>
#include <vector>

namespace tessarin {

// The jobs begin ... end-1 of one rank.
struct CJobBlock {
    int begin;
    int end;
};

// The block of `rank` among `ranks` for count jobs (see above).
CJobBlock RankBlock(int count, int rank, int ranks);

// Reads one job's packed doubles back in the order they were appended.
class CPackedReader {
public:
    CPackedReader(const double* begin, const double* end) : m_next(begin), m_end(end) {}
    // The next value; a CError when none is left (a packing fault).
    double Next();
    bool AtEnd() const { return m_next == m_end; }

private:
    const double* m_next;
    const double* m_end;
};

using JobPack = std::function<void(int job, std::vector<double>& out)>;
using JobUnpack = std::function<void(int job, CPackedReader& in)>;

// Runs jobs 0 ... count-1 across the ranks of `processes` as described above: job(j, w) as
// for CThreadPool::Run (w numbers the pool's worker, 0 the calling thread).
// Every rank must call it at the same point with the same count (checked by
// the caller with AgreeOnCall).
//
// When every job ran, pack(j, out) is called on the rank that ran job j and
// unpack(j, in) on every other rank, and true is returned.
//
// A job that returns false or throws stops the run as a serial loop over all
// jobs would stop at the first such job (the lowest index over all ranks):
// no results are exchanged; on the rank that ran it, its exception is
// rethrown or false returned; every other rank runs that job itself on the
// calling thread (worker 0) and so throws the same error or returns false.
// A job that does not fail again there means the ranks hold different
// states: CError "Error: job <j> failed on rank <r> but not on rank <s>: the
// ranks do not hold the same state".  Out of memory is thrown as
// std::bad_alloc on every rank.
//
// finished(j) is called on rank 0 only, for j = 0, 1, ... in order, for
// every job before the first stopping one: as the jobs of rank 0's block
// complete, the others' after the exchange.
bool RunOnRanks(const CRanks& processes, CThreadPool& pool, int count, const CThreadPool::Job& job,
                const CThreadPool::Finished& finished, const JobPack& pack,
                const JobUnpack& unpack);

} // namespace tessarin
