#include "results/Fields.h"

#include "base/CVector.h"
#include "base/Complex.h"
#include "engine/BeamWaveVectors.h"
#include "engine/Builder.h"
#include "engine/ScatterMatrix.h"
#include "setup/CSimulation.h"
#include "setup/Structure.h"

#include <cmath>

bool ComputeLayerFields(CSimulation& sim) {
    CVector<int> sequence;
    if (!ExpandStructure(TextOf(sim.structure), sim.slabs.size(), sequence)) return false;

    const int n = 2 * sim.lattice.N;
    CScatterMatrix slabMatrix(n);
    slabMatrix.msMode = sim.multipleScattering;
    slabMatrix.mAccuracy = sim.matrixAccuracy;
    BeamWaveVectors beams;
    ComputeBeamWaveVectors(sim.light.k, sim.light.k0, sim.lattice.g.data(), sim.lattice.N, &beams);

    CVector<Complex> amplitude, next;
    amplitude.assign(n, Complex());
    next.assign(n, Complex());
    sim.lattice.FillIncidentAmplitudes(sim.light, amplitude);

    CVector<double> values;
    values.assign(sequence.size(), 1.0);
    for (int k = 0; k < sequence.size(); ++k) {
        Complex pi, sigma;
        for (int g = 0; g < sim.lattice.N; ++g) {
            pi += amplitude[2 * g];
            sigma += amplitude[2 * g + 1];
        }
        values[k] = std::sqrt(Norm2(pi) + Norm2(sigma));
        sim.layerIndex = k;
        ComputeSlabMatrix(sim, sim.slabs[sequence[k]], values[k], beams, &slabMatrix);
        for (int i = 0; i < n; ++i) {
            Complex sum;
            for (int j = 0; j < n; ++j)
                sum += slabMatrix.Tf[i][j] * amplitude[j];
            next[i] = sum;
        }
        for (int i = 0; i < n; ++i)
            amplitude[i] = next[i];
    }
    if (sequence.size() > 0) sim.layerIndex = 0;
    sim.fieldFactors = values;
    return true;
}
