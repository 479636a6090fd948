/*
 * Runs the queued light settings. RunQueue computes each job's intensities across ranks and
 * threads into a local array, and copies them into the jobs only once every job has succeeded.
 * CalcQueueFields does the same for field values: either in parallel on one frozen model, or
 * serially through sim when atoms call script functions. In both cases CRestoreOnFailure puts
 * sim's light, field values and active job back on an early exit. ActivateJob loads a job's stored
 * results into sim, and the pack helpers flatten per-beam vectors for the exchange between ranks.
 */
#include "results/Queue.h"

#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/RankJobs.h"
#include "parallel/ThreadPool.h"
#include "results/Calculation.h"
#include "results/Fields.h"
#include "setup/CSimulation.h"

#include <vector>

namespace tessarin {

namespace {

// The layout is the count (as a double), then the values; UnpackValues must read in the same
// order, reflected before transmitted.
void PackValues(const CVector<double>& values, std::vector<double>& out) {
    out.push_back(values.size());
    for (int i = 0; i < values.size(); ++i)
        out.push_back(values[i]);
}

CVector<double> UnpackValues(CPackedReader& in) {
    const double count = in.Next();
    CVector<double> values;
    for (double i = 0; i < count; ++i)
        values.push_back(in.Next());
    return values;
}

} // namespace

bool RunQueue(const CModel& model, CQueue& queue, CThreadPool& pool, CWorkspaceSet& spaces,
              const CThreadPool::Finished& finished, const CRanks& ranks) {
    const int count = queue.size();
    // Each worker gets its own workspace, so no two threads share one.
    spaces.Resize(pool.Threads());
    // Results are kept apart from the queue, so a failed run leaves every job's old results in
    // place.
    std::vector<CResult> results(count);
    const bool ok = RunOnRanks(
        ranks, pool, count,
        [&](int j, int worker) {
            // The light is the calculation's own copy: the queue is the script's.
            const CLight light = queue[j].light;
            results[j] = Calculate(model, light, spaces.At(worker));
            return results[j].complete;
        },
        finished,
        [&](int j, std::vector<double>& out) {
            PackValues(results[j].reflected, out);
            PackValues(results[j].transmitted, out);
        },
        [&](int j, CPackedReader& in) {
            results[j].reflected = UnpackValues(in);
            results[j].transmitted = UnpackValues(in);
        });
    if (!ok) return false;
    // Only the intensities are copied; each job's field values stay as they were.
    for (int j = 0; j < count; ++j) {
        queue[j].reflected = results[j].reflected;
        queue[j].transmitted = results[j].transmitted;
    }
    return true;
}

void ActivateJob(CSimulation& sim, const CQueue& queue, int i) {
    const CQueueJob& job = queue[i];
    sim.reflected = job.reflected;
    sim.transmitted = job.transmitted;
    sim.fieldFactors = job.fields;
    sim.light = job.light;
    sim.activeJob = i;
}

namespace {

// Puts sim's light, field values and active job back when the field walk
// of the queue is left before its end (false return or exception).
class CRestoreOnFailure {
public:
    // The snapshot is taken here, so the guard must be built before the serial walk starts
    // changing sim.
    explicit CRestoreOnFailure(CSimulation& sim)
        : m_sim(sim), m_light(sim.light), m_fields(sim.fieldFactors), m_job(sim.activeJob) {}
    ~CRestoreOnFailure() {
        if (m_done) return;
        m_sim.light = m_light;
        m_sim.fieldFactors = m_fields;
        m_sim.activeJob = m_job;
    }
    CRestoreOnFailure(const CRestoreOnFailure&) = delete;
    CRestoreOnFailure& operator=(const CRestoreOnFailure&) = delete;
    void Done() { m_done = true; }

private:
    CSimulation& m_sim;
    CLight m_light;
    CVector<double> m_fields;
    int m_job;
    bool m_done = false;
};

} // namespace

bool CalcQueueFields(CSimulation& sim, CQueue& queue, CThreadPool& pool, CWorkspaceSet& spaces,
                     const SlabNotice& notice, const CRanks& ranks) {
    const CModel model = FreezeModel(sim);
    CThreadPool serial(1);
    // Script-calling atoms may read sim, so their jobs run one at a time on a single-thread pool
    // that walks sim job by job.
    CThreadPool& runner = model.callsFactorFunctions ? serial : pool;
    spaces.Resize(runner.Threads());
    CRestoreOnFailure restore(sim);
    const int count = queue.size();
    std::vector<CVector<double>> fields(count);
    const bool ok = RunOnRanks(
        ranks, runner, count,
        [&](int i, int worker) {
            if (!model.callsFactorFunctions) {
                // Each job starts from its own values, as the serial walk does.
                fields[i] = queue[i].fields;
                const CLight light = queue[i].light;
                return ComputeLayerFields(model, light, spaces.At(worker), fields[i]);
            }
            // The serial walk: sim and notice follow the jobs one by one, for
            // atoms whose script functions may look at the state.
            sim.fieldFactors = queue[i].fields;
            sim.light = queue[i].light;
            sim.activeJob = i;
            // The model is frozen again for each job, so the atoms see this job's light and field
            // values.
            const CModel jobModel = FreezeModel(sim);
            const CLight light = sim.light;
            CVector<double> values = sim.fieldFactors;
            // spaces.At(0) is right here because the serial runner has one worker.
            if (!ComputeLayerFields(jobModel, light, spaces.At(0), values, notice)) return false;
            sim.fieldFactors = values;
            fields[i] = values;
            return true;
        },
        CThreadPool::Finished(),
        [&](int i, std::vector<double>& out) { PackValues(fields[i], out); },
        [&](int i, CPackedReader& in) { fields[i] = UnpackValues(in); });
    if (!ok) return false;
    // The guard is disarmed before sim is set to the last job, so this intended change is kept.
    restore.Done();
    // An empty queue leaves sim untouched and calls no notice.
    if (count == 0) return true;
    for (int i = 0; i < count; ++i)
        queue[i].fields = fields[i];
    // This leaves sim in the same state on both paths: the last job's field values, light and
    // index.
    sim.fieldFactors = fields[count - 1];
    sim.light = queue[count - 1].light;
    sim.activeJob = count - 1;
    if (notice && fields[count - 1].size() > 0) notice(0);
    return true;
}

} // namespace tessarin
