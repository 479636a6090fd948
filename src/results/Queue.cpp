#include "results/Queue.h"

#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Calculation.h"
#include "results/Fields.h"
#include "setup/CSimulation.h"

#include <cstdio>
#include <vector>

namespace {

// Job 0 on the calling thread first, then the others on the pool.  Whether a
// film can be built depends on its texts only, never on the light, so a film
// that cannot be built fails in job 0 and its message is written once, as in
// a serial loop, instead of once per worker.
bool RunFirstAlone(CThreadPool& pool, int count, const CThreadPool::Job& job,
                   const CThreadPool::Finished& finished = CThreadPool::Finished()) {
    if (count <= 0) return true;
    if (!job(0, 0)) return false;
    if (finished) finished(0);
    return pool.Run(
        count - 1, [&job](int j, int worker) { return job(j + 1, worker); },
        [&finished](int j) {
            if (finished) finished(j + 1);
        });
}

} // namespace

bool RunQueue(const CModel& model, CQueue& queue, CThreadPool& pool, CWorkspaceSet& spaces,
              bool quiet) {
    const int count = queue.size();
    CThreadPool serial(1);
    CThreadPool& runner = model.serialOnly ? serial : pool;
    spaces.Resize(runner.Threads());
    std::vector<CResult> results(count);
    const bool ok = RunFirstAlone(
        runner, count,
        [&](int j, int worker) {
            // The light is the calculation's own copy: the queue is the script's.
            const CLight light = queue[j].light;
            results[j] = Calculate(model, light, spaces.At(worker));
            return results[j].complete;
        },
        [quiet](int j) {
            if (!quiet) std::printf("finished %i\n", j);
        });
    if (!ok) return false;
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

namespace {

// The serial walk: sim and notice follow the jobs one by one, for atoms
// whose script functions may look at the state.
bool CalcFieldsInOrder(CSimulation& sim, CQueue& queue, CWorkspace& ws, const SlabNotice& notice) {
    CRestoreOnFailure restore(sim);
    CVector<CVector<double>> fields;
    for (int i = 0; i < queue.size(); ++i) {
        sim.fieldFactors = queue[i].fields;
        sim.light = queue[i].light;
        sim.activeJob = i;
        const CModel model = FreezeModel(sim);
        const CLight light = sim.light;
        CVector<double> values = sim.fieldFactors;
        if (!ComputeLayerFields(model, light, ws, values, notice)) return false;
        sim.fieldFactors = values;
        fields.push_back(values);
    }
    for (int i = 0; i < queue.size(); ++i)
        queue[i].fields = fields[i];
    restore.Done();
    return true;
}

} // namespace

bool CalcQueueFields(CSimulation& sim, CQueue& queue, CThreadPool& pool, CWorkspaceSet& spaces,
                     const SlabNotice& notice) {
    const CModel model = FreezeModel(sim);
    spaces.Resize(pool.Threads());
    if (model.serialOnly) return CalcFieldsInOrder(sim, queue, spaces.At(0), notice);

    const int count = queue.size();
    std::vector<CVector<double>> fields(count);
    const bool ok = RunFirstAlone(pool, count, [&](int i, int worker) {
        // Each job starts from its own values, as the serial walk does.
        fields[i] = queue[i].fields;
        const CLight light = queue[i].light;
        return ComputeLayerFields(model, light, spaces.At(worker), fields[i]);
    });
    if (!ok) return false;
    if (count == 0) return true;
    for (int i = 0; i < count; ++i)
        queue[i].fields = fields[i];
    sim.fieldFactors = fields[count - 1];
    sim.light = queue[count - 1].light;
    sim.activeJob = count - 1;
    if (notice && fields[count - 1].size() > 0) notice(0);
    return true;
}
