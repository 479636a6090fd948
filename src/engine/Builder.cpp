#include "engine/Builder.h"

#include "engine/BeamWaveVectors.h"
#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"
#include "engine/SlabScattering.h"
#include "engine/Workspace.h"
#include "setup/CLight.h"
#include "setup/Structure.h"

#include <climits>
#include <cstdio>

namespace {

// Positions in an expanded text saturate at kFarPosition (far beyond every
// occurrence index), so no repetition count overflows them.
constexpr long long kFarPosition = 1LL << 62;

long long SaturatedProduct(long long length, long long count) {
    if (length > 0 && count > kFarPosition / length) return kFarPosition;
    return length * count;
}

long long SaturatedSum(long long a, long long b) {
    return a > kFarPosition - b ? kFarPosition : a + b;
}

// A piece made ready: the identity (or zero) with zero offsets.
void Reset(CScatterMatrix& m, bool identity) {
    if (identity)
        m.SetIdentity();
    else
        m.Zero();
    m.frontOffset = 0.0;
    m.backOffset = 0.0;
}

// One level of a structure text being built into output; depth is the
// level's nesting depth, which picks its scratch matrices in the workspace,
// and first the occurrence index of the level's first slab.
class BuildLevel : public CStructureLevel {
public:
    BuildLevel(const CModel& model, const CLight& light, CWorkspace& ws, const SlabNotice& notice,
               CScatterMatrix* output, int depth, long long first)
        : m_model(model), m_light(light), m_ws(ws), m_notice(notice), m_output(output),
          m_depth(depth), m_n(2 * ws.beams.Count()), m_first(first) {}

    bool Empty() const { return m_empty; }
    // Slab occurrences of the level in the expanded text.
    long long Length() const { return m_length; }

    bool Slab(int slab, int) override {
        const int occurrence = OccurrenceIndex(m_first + m_length);
        ++m_length;
        if (m_notice) m_notice(occurrence);
        CScatterMatrix& piece = CWorkspace::Get(m_ws.slabPieces, m_depth, m_n);
        ComputeSlabMatrix(m_model, m_light, m_model.slabs[slab], m_model.LayerValue(occurrence),
                          m_ws.beams, &piece, &m_ws.slabShared);
        Append(piece);
        return true;
    }

    bool Name(const char* name, int entry) override {
        if (entry < 0) {
            std::fprintf(stderr, "Error: Variable %s not found\n", name);
            return false;
        }
        Append(*m_ws.named[entry]);
        return true;
    }

    bool Group(int count, CGroupContents& contents) override {
        // Zero (or fewer) repetitions contribute nothing, as when the text
        // is expanded or averaged; the walk still reads the contents.
        if (count < 1) return true;
        CScatterMatrix& group = CWorkspace::Get(m_ws.groups, m_depth, m_n);
        Reset(group, true);
        // The contents are computed once, as their first repetition.
        BuildLevel inner(m_model, m_light, m_ws, m_notice, &group, m_depth + 1, m_first + m_length);
        if (!contents.Walk(inner)) return false;
        m_length = SaturatedSum(m_length, SaturatedProduct(inner.Length(), count));
        if (inner.Empty()) return true;
        if (count > 1) {
            CScatterMatrix& power = CWorkspace::Get(m_ws.powers, m_depth, m_n);
            Repeat(&group, count, m_ws.beams, m_model.mode, &power);
        }
        Append(group);
        return true;
    }

private:
    // The first element replaces the output, later ones are paired behind.
    void Append(const CScatterMatrix& element) {
        if (m_empty) {
            *m_output = element;
            m_empty = false;
        } else {
            PAIR(m_output, element, m_ws.beams, m_model.mode);
        }
    }

    const CModel& m_model;
    const CLight& m_light;
    CWorkspace& m_ws;
    const SlabNotice& m_notice;
    CScatterMatrix* m_output;
    int m_depth;
    int m_n;
    long long m_first;      // occurrence index of the level's first slab
    long long m_length = 0; // slab occurrences of the level so far
    bool m_empty = true;
};

} // namespace

int OccurrenceIndex(long long position) {
    return position < INT_MAX ? static_cast<int>(position) : INT_MAX;
}

void ComputeSlabMatrix(const CModel& model, const CLight& light, const CSlab& slab,
                       double layerValue, const BeamWaveVectors& beams, CScatterMatrix* out,
                       CSlabShared* shared) {
    const Complex K(light.k0);
    if (model.Interatomic())
        ComputeSlabInteratomic(model.lmax, slab, K, light.k, model.lattice,
                               model.gaunt ? model.gaunt->Data() : nullptr, model.volumeCorrection,
                               out, shared);
    else
        ComputeSlabIndependent(model.lmax, slab, layerValue, K, light.k, model.lattice,
                               model.volumeCorrection, out, shared);
    out->frontOffset = 0.0;
    out->backOffset = 0.0;
    ShiftReferencePlanes(out, slab.dL, slab.dR, beams);
}

bool BuildStructureMatrix(const CModel& model, const CLight& light, const CStructure& text,
                          CScatterMatrix* output, CWorkspace& ws, const SlabNotice& notice) {
    BuildLevel level(model, light, ws, notice, output, 0, 0);
    return WalkStructure(text, level);
}

bool BuildFilm(const CModel& model, const CLight& light, CWorkspace& ws, const SlabNotice& notice) {
    ComputeBeamWaveVectors(light.k, light.k0, model.lattice.g.data(), model.lattice.N, &ws.beams);
    const int n = 2 * ws.beams.Count();
    if (ws.stack.N != n) ws.stack = CScatterMatrix(n);
    Reset(ws.stack, false);

    bool ok = true;
    const int layerCount = static_cast<int>(model.layers.size());
    for (int i = 0; i < layerCount; ++i)
        Reset(CWorkspace::Get(ws.named, i, n), false);
    for (int i = 0; ok && i < layerCount; ++i) {
        const CModelLayer& layer = model.layers[i];
        CScatterMatrix* entry = ws.named[i].get();
        switch (layer.kind) {
        case kLayerCrystal:
            entry->SetIdentity();
            ok = BuildStructureMatrix(model, light, layer.structure, entry, ws, notice);
            break;
        case kLayerHomogeneous:
            ok = BuildHomogeneousLayer(model, light, layer, ws.beams, entry, &ws.averages);
            break;
        case kLayerInterface:
            ok = BuildInterfaceLayer(model, light, layer, ws.beams, entry,
                                     &CWorkspace::Get(ws.slices, 0, n), &ws.averages);
            break;
        default: // an unknown kind stays a zero matrix
            break;
        }
    }
    if (ok) {
        ws.stack.SetIdentity();
        ok = BuildStructureMatrix(model, light, model.film, &ws.stack, ws, notice);
    }
    return ok;
}
