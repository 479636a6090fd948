// Mpi: the program's one link to MPI.  Nothing else includes mpi.h.
//
// One build runs alone or as one rank of many.  MPI is started only when
// the program was started by an MPI launcher (mpirun, mpiexec, srun), which
// it recognises by the environment the launcher gives each process
// (OMPI_COMM_WORLD_SIZE, PMIX_RANK, PMI_RANK or PMI_SIZE).  Started alone, the
// program makes no MPI call at all: it is rank 0 of 1, and starts as fast as
// it did without MPI (starting MPI in a process of its own, as a "singleton",
// takes about 0.3 s with Open MPI, longer than most test scripts run).
//
// Output.  With more than one rank only rank 0 writes: the other ranks'
// standard output goes to /dev/null and their standard error is kept back
// (in a memory file).  A rank that fails writes what it kept back (its last
// 64 KiB) to the real standard error before it ends the run, so the message
// of a failing rank is seen whichever rank it is.  TESSARIN_ALL_RANKS set to
// anything but "" or "0" lets every rank write as it goes.  Rank 0's standard
// output is line-buffered, so that its lines are not lost when another rank
// ends the run.
//
// Ending.  At a normal end (status 0, also through os.exit) the ranks first
// agree that they all reached the end of the script (AgreeOnCall), then shut
// MPI down.  Any other end (a fatal error, a script error, a failed
// agreement) flushes the streams, writes the kept-back standard error and
// ends every rank with MPI_Abort and the exit status.  A rank that kept its
// standard error back waits half a second before it does so: when every rank
// fails alike (the usual case, every rank running the same script), rank 0's
// message is the one shown.
//
// Every function here is called on the thread that runs the script; the
// thread pool's workers never make MPI calls.
#pragma once

#include "parallel/Ranks.h"

#include <vector>

namespace tessarin::lua {

// Starts MPI when under a launcher (see above) and sets up output and ending.
// Called once by the entry, after InstallStandardOutput and before anything
// is written.
void StartMpi(int* argc, char*** argv);

// This process's rank (0 alone) and the number of ranks (1 alone).
int MpiRank();
int MpiSize();

// Divergence check, made before every call that exchanges data between the
// ranks and at the end of the script: every rank states the call it is at
// (its name), the job count and the count of state changes so far; together
// with a count of such calls kept here, these must be the same on all ranks.
// Otherwise every rank throws the CError
//   "Error: the ranks are not at the same call: rank 0 is at <call>
//    (call <n>, <jobs> jobs, <changes> state changes), rank <r> at ..."
// (on one line).  Alone: nothing is checked.
void AgreeOnCall(const char* call, long jobs, long stateChanges);

// One value from every rank, in rank order.  Alone: {value}.
std::vector<long> AllGatherValues(long value);

// Each rank's doubles, joined in rank order into `all`; counts[r] is the
// number rank r gave.  Alone: all = mine.  The values are copied bit for bit.
void AllGatherDoubles(const std::vector<double>& mine, std::vector<double>& all,
                      std::vector<int>& counts);

// This process's ranks for the library's calculations (parallel/Ranks.h):
// the exchanges above.
const CRanks& MpiRanks();

// Wall time (seconds) since the start, for benchmarks: in AgreeOnCall and
// AllGatherValues, where the ranks also wait for each other (the slowest
// rank sets the pace), and in AllGatherDoubles, which moves the results.
double MpiWaitSeconds();
double MpiTransferSeconds();

} // namespace tessarin::lua
