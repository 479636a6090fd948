// CRanks: the processes a run's jobs are split over (parallel/RankJobs.h).
//
// The library itself knows no message passing: a caller that runs as one of
// several processes (the program under an MPI launcher) hands its
// calculations a CRanks that exchanges between them; everything else uses
// AloneRanks(), one process holding every job.
#pragma once

#include <vector>

namespace tessarin {

class CRanks {
public:
    virtual ~CRanks() = default;

    // This process's rank (0 ... Size()-1) and the number of ranks.
    virtual int Rank() const = 0;
    virtual int Size() const = 0;

    // One value from every rank, in rank order.
    virtual std::vector<long> AllGatherValues(long value) const = 0;

    // Each rank's doubles, joined in rank order into `all`; counts[r] is the
    // number rank r gave.  The values are copied bit for bit.  Failures are
    // thrown as CError.
    virtual void AllGatherDoubles(const std::vector<double>& mine, std::vector<double>& all,
                                  std::vector<int>& counts) const = 0;
};

// One process alone: rank 0 of 1, nothing exchanged.
const CRanks& AloneRanks();

} // namespace tessarin
