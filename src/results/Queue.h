// The calculation queue: light settings recorded one by one (energy, angle
// or polarization scans) and computed in one go on a copy of the state.
#pragma once

#include "base/CVector.h"
#include "engine/Builder.h"
#include "parallel/Ranks.h"
#include "parallel/ThreadPool.h"
#include "setup/CLight.h"

namespace tessarin {

class CModel;
class CSimulation;
class CWorkspace;
class CWorkspaceSet;

// One queued light setting with its results.
class CQueueJob {
public:
    CLight light;                // copied whole when the job is added
    CVector<double> reflected;   // per beam, from the last Run; empty until then
    CVector<double> transmitted; // per beam, from the last Run
    CVector<double> fields;      // field values from the last CalcFields; empty until then
};

using CQueue = CVector<CQueueJob>;

// Computes the intensities of every job on the model (frozen from the state
// when the run starts, so the atoms get the field values the state held
// then) with the job's light, calling finished(j) (when given) after each
// job.  The state, its intensities and its layer
// index stay untouched.  The jobs receive their results only when every job
// was built: a film that cannot be built stops the run (specific message
// written), returns false and leaves every job as it was.
//
// The jobs are split across `ranks` (parallel/RankJobs.h; alone, one
// rank holds them all) and run on each rank's pool, worker w calculating in
// spaces.At(w); afterwards every rank holds every job's results.  Each job's
// result depends only on the model and its light, so the results are the
// same bit for bit whatever the rank and thread counts, and finished is
// called once per job (on rank 0), in job order.  Atoms that call script
// functions run on the pool too: their calls pass one at a time through the
// interpreter's gate (script/Callbacks.h), in an order that depends on the
// threads.  An error thrown by a job (CError, out of memory) ends the run as
// in a serial loop: the jobs before it are reported finished, the jobs
// keep their old results, and the error of the first failing job is
// rethrown.
bool RunQueue(const CModel& model, CQueue& queue, CThreadPool& pool, CWorkspaceSet& spaces,
              const CThreadPool::Finished& finished = CThreadPool::Finished(),
              const CRanks& ranks = AloneRanks());

// Loads job i into sim: its intensities, its field values and its light; i
// becomes the active job.
void ActivateJob(CSimulation& sim, const CQueue& queue, int i);

// For each job in order: loads its field values and light into sim, computes
// the field values on a model frozen from sim (notice as for
// ComputeLayerFields) and stores them in sim and in the job.  sim is left
// with the last job's light and field values.  Stops at the first job whose
// structure cannot be expanded (message written) and returns false; then, as
// after any error that leaves the calculation, the jobs and sim's light,
// field values and active job are as they were before the call.
//
// The jobs are split across `ranks` as for RunQueue; every rank ends
// with every job's field values and the same sim.
//
// When no atom calls script functions, nothing can observe sim while the
// jobs run, and the field calculation reads neither sim's light nor its field
// values: the model is frozen once and the jobs run on the pool (worker w in
// spaces.At(w)); afterwards sim gets the last job's light, field values and
// index, and notice gets 0 when the film has entries, as after the serial
// loop.  With atoms calling script functions (model callsFactorFunctions),
// which may read the light and GetLayerIndex, each rank runs its jobs in
// order on the calling thread, with sim and notice updated job by job as
// described first, and ends as the others do.
bool CalcQueueFields(CSimulation& sim, CQueue& queue, CThreadPool& pool, CWorkspaceSet& spaces,
                     const SlabNotice& notice = SlabNotice(), const CRanks& ranks = AloneRanks());

} // namespace tessarin
