#include "results/Queue.h"

#include "engine/Model.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "results/Fields.h"
#include "setup/CSimulation.h"

#include <cstdio>

bool RunQueue(const CModel& model, CQueue& queue, CWorkspace& ws, bool quiet) {
    const int count = queue.size();
    CVector<CVector<double>> reflected, transmitted;
    for (int j = 0; j < count; ++j) {
        // The light is the calculation's own copy: the queue is the script's.
        const CLight light = queue[j].light;
        const CResult result = Calculate(model, light, ws);
        if (!result.complete) return false;
        reflected.push_back(result.reflected);
        transmitted.push_back(result.transmitted);
        if (!quiet) std::printf("finished %i\n", j);
    }
    for (int j = 0; j < count; ++j) {
        queue[j].reflected = reflected[j];
        queue[j].transmitted = transmitted[j];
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

bool CalcQueueFields(CSimulation& sim, CQueue& queue, CWorkspace& ws, const SlabNotice& notice) {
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
