// The calculation queue: light settings recorded one by one (energy, angle
// or polarization scans) and computed in one go on a copy of the state.
#pragma once

#include "base/CVector.h"
#include "engine/Builder.h"
#include "setup/CLight.h"

class CModel;
class CSimulation;
class CWorkspace;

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
// then) with the job's light, writing "finished %i\n" to standard output
// after each job unless quiet.  The state, its intensities and its layer
// index stay untouched.  The jobs receive their results only when every job
// was built: a film that cannot be built stops the run (specific message
// written), returns false and leaves every job as it was.
bool RunQueue(const CModel& model, CQueue& queue, CWorkspace& ws, bool quiet = false);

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
bool CalcQueueFields(CSimulation& sim, CQueue& queue, CWorkspace& ws,
                     const SlabNotice& notice = SlabNotice());
