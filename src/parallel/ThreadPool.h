// CThreadPool: independent jobs 0 ... count-1 on a fixed set of threads.
//
// The pool keeps Threads() - 1 worker threads alive between runs; the thread
// that calls Run works as worker 0, so a pool of one thread runs every job
// on the caller, in order, and starts no thread at all.
//
// Jobs are handed out in index order from one counter.  Each job gets its
// index and the number of the worker that runs it (0 ... Threads()-1), so a
// caller can keep one set of scratch (a workspace) per worker and one result
// slot per job: the result of a job never depends on which worker ran it or
// how many there are.
//
// `finished(j)` is called for j = 0, 1, ... strictly in job order, each call
// as soon as jobs 0 ... j have all completed (under the pool's lock, on
// whichever thread completed the last of them), so progress lines written
// there come out in job order whatever the thread count.
//
// Stopping: a job that returns false or throws stops the run.  Jobs with a
// higher index are no longer started (those already running finish), every
// job with a lower index still runs, and `finished` is called for exactly the
// jobs before the first stopping one: the same as a serial loop that stops
// there.  Run then rethrows the exception of the lowest stopping job, or
// returns false when that job returned false; true when every job ran.
//
// Run is not re-entrant: one Run at a time per pool.  A job must not call
// Run on its own pool.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessarin {

class CThreadPool {
public:
    using Job = std::function<bool(int job, int worker)>;
    using Finished = std::function<void(int job)>;

    // threads >= 1 (smaller values count as 1).
    explicit CThreadPool(int threads);
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs jobs 0 ... count-1 as described above; count <= 0 runs nothing.
    bool Run(int count, const Job& job, const Finished& finished = Finished());

private:
    void WorkerLoop(int worker);
    void Work(int worker);
    void Complete(int job, bool ok, std::exception_ptr error);

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake; // workers: a run starts, or the pool closes
    std::condition_variable m_idle; // caller: a worker left the run

    // The current run, guarded by m_mutex.
    const Job* m_job = nullptr;
    const Finished* m_finished = nullptr;
    int m_count = 0;
    int m_next = 0;  // next job to hand out
    int m_stop = -1; // lowest stopping job, -1 while none
    bool m_stopThrew = false;
    std::exception_ptr m_error; // of job m_stop when it threw
    std::vector<char> m_done;   // per job: completed
    int m_reported = 0;         // jobs 0 ... m_reported-1 went through `finished`
    long m_generation = 0;      // counts runs, so a worker joins each run once
    int m_busy = 0;             // workers inside the current run
    bool m_closing = false;
};

// Reads a thread-count setting (the environment variable TESSARIN_THREADS):
// a whole number from 0 to maxCount in decimal digits, surrounding blanks
// allowed.  Returns false (count untouched) for anything else.
bool ParseThreadCount(const char* text, int maxCount, int* count);

// The thread count a setting stands for: `requested` when positive, else
// every core this process may run on (its CPU affinity, which MPI launchers
// and batch systems narrow to a rank's own cores; at least 1).
int ResolveThreadCount(int requested);

} // namespace tessarin
