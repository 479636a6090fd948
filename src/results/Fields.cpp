/*
 * Carries the incident field front to back through the expanded film, with two amplitudes (pi,
 * sigma) per beam held in the workspace. For each slab occurrence it reads the field magnitude
 * from the current amplitudes, builds that slab's matrix with this value, and multiplies the
 * amplitudes by the matrix's Tf block before the next occurrence.
 */
#include "results/Fields.h"

#include "base/CVector.h"
#include "base/Complex.h"
#include "engine/BeamWaveVectors.h"
#include "engine/Builder.h"
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"
#include "engine/Workspace.h"
#include "setup/CLight.h"
#include "setup/Structure.h"

#include <cmath>

namespace tessarin {

bool ComputeLayerFields(const CModel& model, const CLight& light, CWorkspace& ws,
                        CVector<double>& values, const SlabNotice& notice) {
    CVector<int> sequence;
    // values is written only at the end, so an expansion failure returns here with it untouched.
    if (!ExpandStructure(model.film, sequence, model.messages)) return false;

    const int nbeams = model.lattice.N;
    const int n = 2 * nbeams;
    CScatterMatrix& slabMatrix = CWorkspace::Get(ws.slabPieces, 0, n);
    ComputeBeamWaveVectors(light.k, light.k0, model.lattice.g.data(), nbeams, &ws.beams);

    CVector<Complex>& amplitude = ws.amplitude;
    CVector<Complex>& next = ws.next;
    amplitude.assign(n, Complex());
    next.assign(n, Complex());
    model.lattice.FillIncidentAmplitudes(light, amplitude);

    CVector<double> result;
    result.assign(sequence.size(), 1.0);
    for (int k = 0; k < sequence.size(); ++k) {
        Complex pi, sigma;
        for (int g = 0; g < nbeams; ++g) {
            pi += amplitude[2 * g];
            sigma += amplitude[2 * g + 1];
        }
        result[k] = std::sqrt(Norm2(pi) + Norm2(sigma));
        if (notice) notice(k);
        // The slab matrix is built with result[k] as its layer value, so that value must be
        // computed before this call.
        ComputeSlabMatrix(model, light, model.slabs[sequence[k]], result[k], ws.beams, &slabMatrix,
                          &ws.slabShared);
        // The product goes to next first because each output entry reads every entry of amplitude;
        // updating amplitude in place would mix old and new components.
        for (int i = 0; i < n; ++i) {
            Complex sum;
            for (int j = 0; j < n; ++j)
                sum += slabMatrix.Tf[i][j] * amplitude[j];
            next[i] = sum;
        }
        for (int i = 0; i < n; ++i)
            amplitude[i] = next[i];
    }
    // The final notice(0) is sent only when at least one entry was computed.
    if (sequence.size() > 0 && notice) notice(0);
    values = result;
    return true;
}

} // namespace tessarin
