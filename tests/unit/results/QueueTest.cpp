// The queue on a thread pool: the results and progress of a serial run
// whatever the thread count, the serial loop's behaviour on errors, and the
// field values of the jobs.
#include "results/Queue.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Fields.h"

#include "support/CollectedMessages.h"
#include "support/ExpectError.h"
#include "unit/results/RichFilm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessarin;

namespace {

// A queue of an angle and energy scan: the tabulated atom is looked up on
// both sides of its edge.
CQueue ScanQueue(int count) {
    CQueue queue;
    for (int i = 0; i < count; ++i) {
        CQueueJob job;
        job.light = Incidence(55.0 + 2.5 * i, 6950.0 + 4.0 * i);
        queue.push_back(job);
    }
    return queue;
}

// The jobs 0 ... count-1, as a run reports them finished.
std::vector<int> FirstJobs(int count) {
    std::vector<int> jobs;
    for (int j = 0; j < count; ++j)
        jobs.push_back(j);
    return jobs;
}

} // namespace

// Each job's intensities are those of Calculate on its own, bit for bit (in
// this process: threads must not change the arithmetic), on one thread or
// several, and the progress lines come in job order.
TEST(Queue, RunGivesTheSerialResultsOnAnyThreadCount) {
    for (int ms : {kMsLayer, kMsInteratomic}) {
        SCOPED_TRACE("MS " + std::to_string(ms));
        RichState rich(ms);
        const CModel model = FreezeModel(rich.sim);
        const int count = 14;
        std::vector<CResult> expected;
        {
            const CQueue queue = ScanQueue(count);
            CWorkspace ws;
            for (int j = 0; j < count; ++j)
                expected.push_back(Calculate(model, queue[j].light, ws));
        }
        for (int threads : {1, 2, 3, 5}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            CThreadPool pool(threads);
            CWorkspaceSet spaces;
            CQueue queue = ScanQueue(count);
            std::vector<int> finished;
            testing::internal::CaptureStdout();
            const bool ok =
                RunQueue(model, queue, pool, spaces, [&](int j) { finished.push_back(j); });
            EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // the library prints nothing
            EXPECT_EQ(finished, FirstJobs(count));
            ASSERT_TRUE(ok);
            for (int j = 0; j < count; ++j) {
                CResult got;
                got.reflected = queue[j].reflected;
                got.transmitted = queue[j].transmitted;
                ExpectIdentical(got, expected[j], ("job " + std::to_string(j)).c_str());
            }
            // Without a progress callback, and a second run in the same workspaces.
            EXPECT_TRUE(RunQueue(model, queue, pool, spaces));
            CResult last;
            last.reflected = queue[count - 1].reflected;
            last.transmitted = queue[count - 1].transmitted;
            ExpectIdentical(last, expected[count - 1], "second run");
        }
    }
}

// A job that throws (a beam exactly at grazing incidence on a slab) ends
// the run with its error after reporting the jobs before it finished; no job
// receives a result.  A film that cannot be built is reported once.
TEST(Queue, RunStopsAsTheSerialLoop) {
    RichState rich(kMsLayer);
    const CModel model = FreezeModel(rich.sim);
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        CThreadPool pool(threads);
        CWorkspaceSet spaces;
        CQueue queue = ScanQueue(12);
        queue[5].light = Incidence(90.0, 7000.0, 0.0);
        queue[8].light = Incidence(90.0, 7000.0, 0.0);
        std::vector<int> finished;
        EXPECT_ERROR(RunQueue(model, queue, pool, spaces, [&](int j) { finished.push_back(j); }),
                     "^Error in DLMKG: wavevector component is too close to machine accuracy");
        EXPECT_EQ(finished, FirstJobs(5));
        for (const CQueueJob& job : queue)
            EXPECT_EQ(job.reflected.size(), 0);
    }
    AssignText(rich.sim.structure, "0,MISSING");
    CCollectedMessages messages;
    rich.sim.messages = messages.Handler();
    const CModel broken = FreezeModel(rich.sim);
    CThreadPool pool(3);
    CWorkspaceSet spaces;
    CQueue queue = ScanQueue(9);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunQueue(broken, queue, pool, spaces));
    EXPECT_EQ(messages.text, "Error: Variable MISSING not found\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The field values of every job equal ComputeLayerFields on its own; the
// state is left with the last job's light, values and index.
TEST(Queue, FieldsGiveTheSerialValuesOnAnyThreadCount) {
    RichState rich(kMsLayer);
    AssignText(rich.sim.structure, "0,3*(1,0),2*(1)"); // the fields take no named layers
    const int count = 9;
    const CModel model = FreezeModel(rich.sim);
    std::vector<CVector<double>> expected(count);
    {
        const CQueue queue = ScanQueue(count);
        CWorkspace ws;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ComputeLayerFields(model, queue[i].light, ws, expected[i]));
    }
    for (int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        CThreadPool pool(threads);
        CWorkspaceSet spaces;
        CQueue queue = ScanQueue(count);
        int lastNotice = -1;
        ASSERT_TRUE(CalcQueueFields(rich.sim, queue, pool, spaces, [&](int k) { lastNotice = k; }));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(queue[i].fields.size(), expected[i].size());
            for (int k = 0; k < expected[i].size(); ++k)
                EXPECT_EQ(queue[i].fields[k], expected[i][k]) << "job " << i << " entry " << k;
        }
        EXPECT_EQ(rich.sim.activeJob, count - 1);
        EXPECT_EQ(rich.sim.light.theta, queue[count - 1].light.theta);
        EXPECT_EQ(rich.sim.light.k0, queue[count - 1].light.k0);
        ASSERT_EQ(rich.sim.fieldFactors.size(), expected[count - 1].size());
        EXPECT_EQ(lastNotice, 0);
    }
}
