/*
 * Workers sleep on m_wake until m_generation changes, then pull job indices from one counter in
 * Work and report each job through Complete. Complete records the lowest stop and calls finished
 * over the completed prefix. Run sets up the shared state, works as worker 0, clears m_job and
 * waits on m_idle until m_busy is zero before reading the outcome. All run state is read and
 * written under m_mutex.
 */
#include "parallel/ThreadPool.h"

#include <sched.h>

namespace tessarin {

// Workers are numbered 1 ... threads-1; threads <= 1 starts no thread.
CThreadPool::CThreadPool(int threads) {
    for (int w = 1; w < threads; ++w)
        m_workers.emplace_back([this, w] { WorkerLoop(w); });
}

CThreadPool::~CThreadPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so a worker between its predicate check and its wait cannot miss the
        // close.
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void CThreadPool::WorkerLoop(int worker) {
    // Starting at 0, the generation before any run, lets a worker that starts late still join a
    // run already begun.
    long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_closing || m_generation != seen; });
            if (m_closing) return;
            seen = m_generation;
            // Counted under the same lock that read the generation, so Run's wait on m_busy
            // includes this worker.
            ++m_busy;
        }
        Work(worker);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
        }
        m_idle.notify_all();
    }
}

void CThreadPool::Work(int worker) {
    for (;;) {
        int j;
        const Job* job;
        {
            // The job is taken under the lock: Run clears m_job once no job
            // is left to hand out, while the last ones may still run.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Indices go out in order, so once a stop is recorded every lower job has already been
            // taken.
            if (m_job == nullptr || m_next >= m_count || m_stop >= 0) return;
            j = m_next++;
            job = m_job;
        }
        bool ok = false;
        std::exception_ptr error;
        try {
            // Caught so that a throwing job does not end the worker thread; the exception goes to
            // Complete.
            ok = (*job)(j, worker);
        } catch (...) {
            error = std::current_exception();
        }
        Complete(j, ok, error);
    }
}

void CThreadPool::Complete(int job, bool ok, std::exception_ptr error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ok) {
        if (m_stop < 0 || job < m_stop) {
            m_stop = job;
            // Tells a job that returned false apart from one that threw, since m_error alone is
            // read only when it threw.
            m_stopThrew = static_cast<bool>(error);
            m_error = error;
        }
        return;
    }
    m_done[job] = 1;
    const int end = m_stop >= 0 ? m_stop : m_count;
    // Reports only the contiguous completed prefix below the stop: with jobs 0 and 2 done and 1
    // still running, only 0 is reported, and 1 and 2 follow when 1 completes.
    while (m_reported < end && m_done[m_reported]) {
        if (*m_finished) (*m_finished)(m_reported);
        ++m_reported;
    }
}

bool CThreadPool::Run(int count, const Job& job, const Finished& finished) {
    if (count <= 0) return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = &job;
        m_finished = &finished;
        m_count = count;
        m_next = 0;
        m_stop = -1;
        m_stopThrew = false;
        m_error = nullptr;
        m_done.assign(count, 0);
        m_reported = 0;
        // The new generation wakes each worker into this run once.
        ++m_generation;
    }
    m_wake.notify_all();
    Work(0);
    std::exception_ptr error;
    bool ok;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // No worker may still be inside the run, nor join it late.
        m_job = nullptr;
        // Job and finished are the caller's arguments, so no worker may still use them when Run
        // returns.
        m_idle.wait(lock, [&] { return m_busy == 0; });
        m_finished = nullptr;
        ok = m_stop < 0;
        error = m_stopThrew ? m_error : nullptr;
        m_error = nullptr;
    }
    if (error) std::rethrow_exception(error);
    return ok;
}

int ResolveThreadCount(int requested) {
    if (requested > 0) return requested;
    // The cores this process may run on: an MPI launcher or a batch system
    // that binds each rank to its own cores, or taskset, narrows them.
    cpu_set_t allowed;
    // The affinity mask counts the cores this process may use; on failure or an empty count,
    // hardware_concurrency is used, and it may report 0.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return count;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

bool ParseThreadCount(const char* text, int maxCount, int* count) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    long value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so the value never grows far past maxCount: with maxCount 64,
        // "999" fails at 99.
        if (value > maxCount) return false;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Example: " 8\t" gives 8, while "", "-1" and "8x" give false.
    if (digits == 0 || *p != '\0') return false;
    *count = static_cast<int>(value);
    return true;
}

} // namespace tessarin
