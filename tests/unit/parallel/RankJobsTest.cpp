// Jobs split across ranks: the blocks cover every job once, in order, with
// sizes that differ by at most one; alone (one rank, as in every unit test)
// a run behaves as the serial loop it replaces.
#include "parallel/RankJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

using namespace tessarin;

TEST(RankBlock, ContiguousBalancedBlocksCoverEveryJob) {
    const struct {
        int count;
        int ranks;
    } cases[] = {{0, 1},  {0, 3},  {1, 3},   {2, 3}, {3, 3},
                 {10, 3}, {11, 4}, {400, 2}, {7, 1}, {5, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " jobs on " << c.ranks << " ranks");
        int next = 0;
        int smallest = c.count;
        int largest = 0;
        for (int r = 0; r < c.ranks; ++r) {
            const CJobBlock block = RankBlock(c.count, r, c.ranks);
            EXPECT_EQ(block.begin, next);
            EXPECT_LE(block.begin, block.end);
            const int size = block.end - block.begin;
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
            next = block.end;
        }
        EXPECT_EQ(next, c.count);
        EXPECT_LE(largest - smallest, 1);
        // The lower ranks take the extra jobs.
        for (int r = 1; r < c.ranks; ++r) {
            const CJobBlock a = RankBlock(c.count, r - 1, c.ranks);
            const CJobBlock b = RankBlock(c.count, r, c.ranks);
            EXPECT_GE(a.end - a.begin, b.end - b.begin);
        }
    }
}

namespace {

// A run of 12 jobs where job `stopAt` stops as `kind` says; alone, nothing
// is packed or unpacked.
struct CStopCase {
    const char* name;
    int stopAt; // -1: none
    int kind;   // 0 returns false, 1 throws runtime_error, 2 throws bad_alloc
};

} // namespace

TEST(RunOnRanks, AloneStopsAsTheSerialLoop) {
    const CStopCase cases[] = {{"every job runs", -1, 0},
                               {"job 0 returns false", 0, 0},
                               {"job 5 returns false", 5, 0},
                               {"job 7 throws", 7, 1},
                               {"job 3 runs out of memory", 3, 2}};
    for (int threads : {1, 3}) {
        for (const CStopCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
            CThreadPool pool(threads);
            std::vector<int> finished;
            std::vector<int> ran(12, 0);
            auto run = [&] {
                return RunOnRanks(
                    AloneRanks(), pool, 12,
                    [&](int j, int) {
                        ran[j] = 1;
                        if (j != c.stopAt) return true;
                        if (c.kind == 1) throw std::runtime_error("job failed");
                        if (c.kind == 2) throw std::bad_alloc();
                        return false;
                    },
                    [&](int j) { finished.push_back(j); },
                    [](int, std::vector<double>&) { ADD_FAILURE() << "packed alone"; },
                    [](int, CPackedReader&) { ADD_FAILURE() << "unpacked alone"; });
            };
            if (c.stopAt < 0 || c.kind == 0) {
                EXPECT_EQ(run(), c.stopAt < 0);
            } else if (c.kind == 1) {
                EXPECT_THROW(run(), std::runtime_error);
            } else {
                EXPECT_THROW(run(), std::bad_alloc);
            }
            const int done = c.stopAt < 0 ? 12 : c.stopAt;
            ASSERT_EQ(static_cast<int>(finished.size()), done);
            for (int j = 0; j < done; ++j) {
                EXPECT_EQ(finished[j], j);
                EXPECT_EQ(ran[j], 1);
            }
        }
    }
}
