/*
 * Builds the film for the light into the workspace and records whether the build completed, then
 * computes the intensities whatever that flag says.
 */
#include "results/Calculation.h"

#include "engine/Builder.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "results/Intensities.h"

namespace tessarin {

CResult Calculate(const CModel& model, const CLight& light, CWorkspace& ws,
                  const SlabNotice& notice) {
    CResult result;
    result.complete = BuildFilm(model, light, ws, notice);
    ComputeIntensities(model, light, ws.stack, ws, result, ws.backEpsilon);
    return result;
}

} // namespace tessarin
