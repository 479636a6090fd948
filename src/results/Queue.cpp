#include "results/Queue.h"

#include "engine/Builder.h"
#include "engine/ScatterMatrix.h"
#include "results/Fields.h"
#include "results/Intensities.h"
#include "setup/CSimulation.h"

#include <cstdio>

bool RunQueue(const CSimulation& sim, CQueue& queue, bool quiet) {
    CSimulation copy = sim;
    const int count = queue.size();
    CVector<CVector<double>> reflected, transmitted;
    for (int j = 0; j < count; ++j) {
        copy.light = queue[j].light;
        // A fresh matrix per job: the builder expects the identity-ready
        // state of a new piece, and nothing may carry over between jobs.
        CScatterMatrix stack(2 * copy.lattice.N);
        if (!BuildScatterMatrix(copy, &stack)) return false;
        ComputeIntensities(copy, stack);
        reflected.push_back(copy.reflected);
        transmitted.push_back(copy.transmitted);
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

bool CalcQueueFields(CSimulation& sim, CQueue& queue) {
    CRestoreOnFailure restore(sim);
    CVector<CVector<double>> fields;
    for (int i = 0; i < queue.size(); ++i) {
        const CQueueJob& job = queue[i];
        sim.fieldFactors = job.fields;
        sim.light = job.light;
        sim.activeJob = i;
        if (!ComputeLayerFields(sim)) return false;
        fields.push_back(sim.fieldFactors);
    }
    for (int i = 0; i < queue.size(); ++i)
        queue[i].fields = fields[i];
    restore.Done();
    return true;
}
