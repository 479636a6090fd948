#include "results/Queue.h"

#include "engine/Builder.h"
#include "engine/ScatterMatrix.h"
#include "results/Fields.h"
#include "results/Intensities.h"
#include "setup/CSimulation.h"

#include <cstdio>

void RunQueue(const CSimulation& sim, CQueue& queue, bool quiet) {
    CSimulation copy = sim;
    const int count = queue.size();
    for (int j = 0; j < count; ++j) {
        CQueueJob& job = queue[j];
        copy.light = job.light;
        // A fresh matrix per job: the builder expects the identity-ready
        // state of a new piece, and nothing may carry over between jobs.
        CScatterMatrix stack(2 * copy.lattice.N);
        BuildScatterMatrix(copy, &stack);
        ComputeIntensities(copy, stack);
        job.reflected = copy.reflected;
        job.transmitted = copy.transmitted;
        if (!quiet) std::printf("finished %i\n", j);
    }
}

void ActivateJob(CSimulation& sim, const CQueue& queue, int i) {
    const CQueueJob& job = queue[i];
    sim.reflected = job.reflected;
    sim.transmitted = job.transmitted;
    sim.fieldFactors = job.fields;
    sim.light = job.light;
    sim.activeJob = i;
}

bool CalcQueueFields(CSimulation& sim, CQueue& queue) {
    for (int i = 0; i < queue.size(); ++i) {
        CQueueJob& job = queue[i];
        sim.fieldFactors = job.fields;
        sim.light = job.light;
        sim.activeJob = i;
        if (!ComputeLayerFields(sim)) return false;
        job.fields = sim.fieldFactors;
    }
    return true;
}
