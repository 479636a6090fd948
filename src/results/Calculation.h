// The calculation as a function: one light setting on a frozen model.
//
//   CModel model = FreezeModel(state);         // engine/Model.h
//   CWorkspace ws;                             // engine/Workspace.h, one per thread
//   CResult r = Calculate(model, light, ws);   // as often as wanted
//
// Calculate reads only its arguments, keeps no state between calls other
// than the workspace's scratch, and writes nothing but the result and the
// workspace; errors the library cannot go on from are thrown as CError
// (base/Error.h).  Two threads may calculate on one model at once with a
// workspace each; the factor functions of its atoms are then called from
// both (engine/Model.h).
#pragma once

#include "base/CVector.h"
#include "engine/Builder.h"

namespace tessarin {

class CLight;
class CModel;
class CWorkspace;

struct CResult {
    CVector<double> reflected;   // intensity per beam
    CVector<double> transmitted; // intensity per beam
    // False when a structure text could not be evaluated (its specific
    // message written); the intensities are then those of what had been
    // built before the error and must not be used.
    bool complete = true;
};

// Builds the film of model for light (ws.stack holds it afterwards) and
// takes its intensities.  notice gets the slab counter before each slab
// occurrence (Builder.h).
CResult Calculate(const CModel& model, const CLight& light, CWorkspace& ws,
                  const SlabNotice& notice = SlabNotice());

} // namespace tessarin
