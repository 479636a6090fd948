// The job pool: every job once, progress in job order, the serial loop's
// stopping behaviour whatever the thread count, and the thread-count setting.
#include "parallel/ThreadPool.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tessarin;

namespace {

struct Recorder {
    explicit Recorder(int count) : runs(new std::atomic<int>[count]) {
        for (int j = 0; j < count; ++j)
            runs[j] = 0;
    }
    std::unique_ptr<std::atomic<int>[]> runs;
    std::vector<int> finished; // written under the pool's lock only
};

} // namespace

// Every job runs exactly once on a worker of the pool, and `finished` sees
// 0, 1, ... in order; one pool serves several runs.
TEST(ThreadPool, EveryJobOnceAndProgressInOrder) {
    struct Case {
        int threads, count;
    };
    for (Case c : {Case{1, 0}, Case{1, 5}, Case{2, 1}, Case{2, 100}, Case{4, 3}, Case{3, 257}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " jobs");
        CThreadPool pool(c.threads);
        EXPECT_EQ(pool.Threads(), c.threads);
        for (int run = 0; run < 2; ++run) {
            Recorder rec(c.count);
            std::atomic<bool> badWorker{false};
            const bool ok = pool.Run(
                c.count,
                [&](int j, int worker) {
                    if (worker < 0 || worker >= c.threads) badWorker = true;
                    ++rec.runs[j];
                    // Uneven work, so that jobs finish out of order.
                    if (j % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    return true;
                },
                [&](int j) { rec.finished.push_back(j); });
            EXPECT_TRUE(ok);
            EXPECT_FALSE(badWorker);
            for (int j = 0; j < c.count; ++j)
                EXPECT_EQ(rec.runs[j], 1) << "job " << j;
            ASSERT_EQ(static_cast<int>(rec.finished.size()), c.count);
            for (int j = 0; j < c.count; ++j)
                EXPECT_EQ(rec.finished[j], j);
        }
    }
}

// A job that returns false or throws stops the run as a serial loop would:
// every earlier job runs, progress stops just before the first stopping job,
// and the first stopping job decides the outcome even when a later one
// stops sooner in time.
TEST(ThreadPool, StopsLikeTheSerialLoop) {
    enum Kind { kFalse, kThrow };
    struct Case {
        int threads, count, first; // first stopping job; first + 1 stops too
        Kind kind;
        Kind laterKind;
    };
    for (Case c : {Case{1, 10, 4, kFalse, kThrow}, Case{1, 10, 0, kThrow, kThrow},
                   Case{2, 40, 6, kThrow, kThrow}, Case{3, 40, 9, kFalse, kThrow},
                   Case{4, 40, 17, kThrow, kFalse}, Case{2, 8, 7, kThrow, kThrow}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, stop at " + std::to_string(c.first));
        CThreadPool pool(c.threads);
        Recorder rec(c.count);
        auto job = [&](int j, int) -> bool {
            ++rec.runs[j];
            Kind kind;
            if (j == c.first) {
                // The later stop has time to come first.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                kind = c.kind;
            } else if (j == c.first + 1) {
                kind = c.laterKind;
            } else {
                return true;
            }
            if (kind == kThrow) throw std::runtime_error("job " + std::to_string(j));
            return false;
        };
        bool ok = true;
        std::string error;
        try {
            ok = pool.Run(c.count, job, [&](int j) { rec.finished.push_back(j); });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        if (c.kind == kThrow) {
            EXPECT_EQ(error, "job " + std::to_string(c.first));
        } else {
            EXPECT_EQ(error, "");
            EXPECT_FALSE(ok);
        }
        for (int j = 0; j <= c.first; ++j)
            EXPECT_EQ(rec.runs[j], 1) << "job " << j;
        for (int j = 0; j < c.count; ++j)
            EXPECT_LE(rec.runs[j], 1) << "job " << j;
        ASSERT_EQ(static_cast<int>(rec.finished.size()), c.first);
        for (int j = 0; j < c.first; ++j)
            EXPECT_EQ(rec.finished[j], j);
        // The pool is ready for the next run.
        EXPECT_TRUE(pool.Run(c.count, [](int, int) { return true; }));
    }
}

// The setting's text: decimal digits within the limit, blanks around them.
TEST(ThreadPool, ParsesTheThreadCountSetting) {
    struct Case {
        const char* text;
        bool ok;
        int count;
    };
    for (Case c : {Case{"0", true, 0}, Case{"1", true, 1}, Case{" 12 ", true, 12},
                   Case{"256", true, 256}, Case{"257", false, 0}, Case{"99999999999999", false, 0},
                   Case{"", false, 0}, Case{" ", false, 0}, Case{"-1", false, 0},
                   Case{"+2", false, 0}, Case{"2.5", false, 0}, Case{"4x", false, 0},
                   Case{"x", false, 0}, Case{"1 2", false, 0}, Case{"0x10", false, 0}}) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int count = -7;
        EXPECT_EQ(ParseThreadCount(c.text, 256, &count), c.ok);
        EXPECT_EQ(count, c.ok ? c.count : -7);
    }
    int count = -7;
    EXPECT_FALSE(ParseThreadCount(nullptr, 256, &count));
}

// 0 stands for the cores this process may run on (at least one), which an
// MPI launcher or batch system narrows to a rank's own; a positive count for
// itself.
TEST(ThreadPool, ResolvesTheSetting) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_GE(ResolveThreadCount(0), 1);
    EXPECT_EQ(ResolveThreadCount(0), CPU_COUNT(&allowed));
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(ResolveThreadCount(0), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(ResolveThreadCount(3), 3);
}
