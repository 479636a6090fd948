#include "engine/Builder.h"

#include "atoms/CAtom.h"
#include "engine/BeamWaveVectors.h"
#include "engine/HomogeneousLayers.h"
#include "engine/ScatterMatrix.h"
#include "engine/SlabScattering.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"
#include "setup/Structure.h"

#include <cstdio>
#include <memory>

namespace {

// A zero matrix of the calculation's dimension and modes.
std::unique_ptr<CScatterMatrix> NewPiece(const CSimulation& sim, const BeamWaveVectors& beams) {
    auto piece = std::make_unique<CScatterMatrix>(2 * beams.Count());
    piece->msMode = sim.multipleScattering;
    piece->mAccuracy = sim.matrixAccuracy;
    return piece;
}

// One level of a structure text being built into output.
class BuildLevel : public CStructureLevel {
public:
    BuildLevel(CSimulation& sim, const BeamWaveVectors& beams, CScatterMatrix* output)
        : m_sim(sim), m_beams(beams), m_output(output) {}

    bool Empty() const { return m_first; }

    bool Slab(int slab, int number) override {
        m_sim.layerIndex = number;
        const double w = number < m_sim.fieldFactors.size() ? m_sim.fieldFactors[number] : 1.0;
        if (!m_scratch) m_scratch = NewPiece(m_sim, m_beams);
        ComputeSlabMatrix(m_sim, m_sim.slabs[slab], w, m_beams, m_scratch.get());
        Append(*m_scratch);
        return true;
    }

    bool Name(const char* name) override {
        const int n = FindLayer(m_sim, name);
        if (n < 0) {
            std::fprintf(stderr, "Error: Variable %s not found\n", name);
            return false;
        }
        Append(m_sim.namedMatrices[n]);
        return true;
    }

    bool Group(int count, CGroupContents& contents) override {
        // Zero (or fewer) repetitions contribute nothing, as when the text
        // is expanded or averaged; the walk still reads the contents.
        if (count < 1) return true;
        std::unique_ptr<CScatterMatrix> group = NewPiece(m_sim, m_beams);
        group->SetIdentity();
        BuildLevel inner(m_sim, m_beams, group.get());
        if (!contents.Walk(inner)) return false;
        if (inner.Empty()) return true;
        Repeat(group.get(), count, m_beams);
        Append(*group);
        return true;
    }

private:
    // The first element replaces the output, later ones are paired behind.
    void Append(const CScatterMatrix& element) {
        if (m_first) {
            *m_output = element;
            m_first = false;
        } else {
            PAIR(m_output, element, m_beams);
        }
    }

    CSimulation& m_sim;
    const BeamWaveVectors& m_beams;
    CScatterMatrix* m_output;
    std::unique_ptr<CScatterMatrix> m_scratch; // slab matrices of this level
    bool m_first = true;
};

} // namespace

void ComputeSlabMatrix(const CSimulation& sim, const CSlab& slab, double layerValue,
                       const BeamWaveVectors& beams, CScatterMatrix* out) {
    const Complex K(sim.light.k0);
    if (sim.multipleScattering == kMsInteratomic)
        ComputeSlabInteratomic(sim.LMAX, slab, K, sim.light.k, sim.lattice, sim.elm,
                               sim.volumeCorrection, out);
    else
        ComputeSlabIndependent(sim.LMAX, slab, layerValue, K, sim.light.k, sim.lattice,
                               sim.volumeCorrection, out);
    out->msMode = sim.multipleScattering;
    out->mAccuracy = sim.matrixAccuracy;
    out->frontOffset = 0.0;
    out->backOffset = 0.0;
    ShiftReferencePlanes(out, slab.dL, slab.dR, beams);
}

bool BuildStructureMatrix(CSimulation& sim, const char* text, CScatterMatrix* output,
                          const BeamWaveVectors& beams) {
    BuildLevel level(sim, beams, output);
    return WalkStructure(text, sim.slabs.size(), level);
}

bool SumStructureScattering(const CSimulation& sim, const char* text, Complex* sum,
                            double* thickness) {
    const Complex k0(sim.light.k0);
    const int lmax = sim.LMAX;
    AtomForwardValue value = [&](CAtom* atom) {
        std::unique_ptr<CAtom> copy(atom->Clone());
        copy->Prepare(lmax, k0, 1.0);
        Complex te[2], th[2];
        copy->GetIsotropicT(te, th, 1);
        return te[1];
    };
    return AverageStructure(sim, text, value, *sum, *thickness);
}

bool BuildScatterMatrix(CSimulation& sim, CScatterMatrix* result) {
    BeamWaveVectors beams;
    ComputeBeamWaveVectors(sim.light.k, sim.light.k0, sim.lattice.g.data(), sim.lattice.N, &beams);

    const int n = 2 * beams.Count();
    bool ok = true;
    {
        std::unique_ptr<CScatterMatrix> zero = NewPiece(sim, beams);
        sim.namedMatrices.assign(sim.layers.size(), *zero);
    }
    std::unique_ptr<CScatterMatrix> scratch;
    for (int i = 0; ok && i < sim.layers.size(); ++i) {
        const CLayerSpec& spec = sim.layers[i];
        CScatterMatrix* entry = &sim.namedMatrices[i];
        switch (spec.kind) {
        case kLayerCrystal:
            entry->SetIdentity();
            ok = BuildStructureMatrix(sim, TextOf(spec.structure), entry, beams);
            break;
        case kLayerHomogeneous:
            ok = BuildHomogeneousLayer(sim, spec, beams, entry);
            break;
        case kLayerInterface:
            if (!scratch) scratch = NewPiece(sim, beams);
            ok = BuildInterfaceLayer(sim, spec, beams, entry, scratch.get());
            break;
        default: // an unknown kind stays a zero matrix
            break;
        }
    }
    if (ok) {
        if (result->N != n) *result = CScatterMatrix(n);
        result->SetIdentity();
        result->msMode = sim.multipleScattering;
        result->mAccuracy = sim.matrixAccuracy;
        ok = BuildStructureMatrix(sim, TextOf(sim.structure), result, beams);
    }
    return ok;
}
