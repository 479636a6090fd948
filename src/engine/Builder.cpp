#include "engine/Builder.h"

#include "base/Error.h"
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

namespace tessarin {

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

constexpr int kVacuum = -1;   // the medium of slabs, interfaces and the space around the film
constexpr int kNoMedium = -2; // no medium before a level's first element: the caller adds the face

// One level of a structure text being built into output; depth is the
// level's nesting depth, which picks its scratch matrices in the workspace,
// and first the occurrence index of the level's first slab.
//
// Media.  Every element begins and ends in a medium: a named homogeneous
// layer (its entry index) or vacuum (slabs, interfaces; crystals and groups
// in the media of their own first and last elements).  Before an element
// whose first medium is a homogeneous layer with a Nevot-Croce roughness,
// the level inserts the rough face from the medium the previous element
// ended in (RoughFace, HomogeneousLayers.h); before its first element it
// uses `before` (vacuum for the film; kNoMedium inside groups and named
// crystals, where the enclosing level adds that face).
class BuildLevel : public CStructureLevel {
public:
    BuildLevel(const CModel& model, const CLight& light, CWorkspace& ws, const SlabNotice& notice,
               CScatterMatrix* output, int depth, long long first, int before)
        : m_model(model), m_light(light), m_ws(ws), m_notice(notice), m_output(output),
          m_depth(depth), m_n(2 * ws.beams.Count()), m_first(first), m_before(before) {}

    bool Empty() const { return m_empty; }
    // Slab occurrences of the level in the expanded text.
    long long Length() const { return m_length; }
    // The media at the ends of what the level built (empty: no element).
    CPieceEnds Ends() const {
        CPieceEnds ends = m_ends;
        ends.empty = !m_hasMedia;
        return ends;
    }

    bool Slab(int slab, int) override {
        const int occurrence = OccurrenceIndex(m_first + m_length);
        ++m_length;
        if (m_notice) m_notice(occurrence);
        CScatterMatrix& piece = CWorkspace::Get(m_ws.slabPieces, m_depth, m_n);
        ComputeSlabMatrix(m_model, m_light, m_model.slabs[slab], m_model.LayerValue(occurrence),
                          m_ws.beams, &piece, &m_ws.slabShared);
        AppendElement(piece, CPieceEnds());
        return true;
    }

    bool Name(const char* name, int entry) override {
        if (entry < 0) {
            Report(FormatMessage("Error: Variable %s not found\n", name));
            return false;
        }
        CPieceEnds ends;
        if (IsHomogeneousKind(m_model.layers[entry].kind))
            ends.front = ends.back = entry;
        else if (entry < static_cast<int>(m_ws.namedEnds.size()))
            ends = m_ws.namedEnds[entry];
        AppendElement(*m_ws.named[entry], ends);
        return true;
    }

    bool Group(int count, CGroupContents& contents) override {
        // Zero (or fewer) repetitions contribute nothing, as when the text
        // is expanded or averaged; the walk still reads the contents.
        if (count < 1) return true;
        CScatterMatrix& group = CWorkspace::Get(m_ws.groups, m_depth, m_n);
        Reset(group, true);
        // The contents are computed once, as their first repetition.
        BuildLevel inner(m_model, m_light, m_ws, m_notice, &group, m_depth + 1, m_first + m_length,
                         kNoMedium);
        if (!contents.Walk(inner)) return false;
        m_length = SaturatedSum(m_length, SaturatedProduct(inner.Length(), count));
        if (inner.Empty()) return true;
        const CPieceEnds ends = inner.Ends();
        if (count > 1) {
            CScatterMatrix& power = CWorkspace::Get(m_ws.powers, m_depth, m_n);
            CScatterMatrix& face = CWorkspace::Get(m_ws.faces, m_depth, m_n);
            if (!ends.empty && MakeFace(ends.back, ends.front, &face)) {
                // Every repetition after the first meets the end of the one
                // before: group = contents, (face, contents) x (count - 1).
                CScatterMatrix& cycle = CWorkspace::Get(m_ws.cycles, m_depth, m_n);
                cycle = face;
                PAIR(&cycle, group, m_ws.beams, m_model.mode);
                Repeat(&cycle, count - 1, m_ws.beams, m_model.mode, &power);
                PAIR(&group, cycle, m_ws.beams, m_model.mode);
            } else {
                Repeat(&group, count, m_ws.beams, m_model.mode, &power);
            }
        }
        AppendElement(group, ends);
        return true;
    }

    // The medium the level's last element ended in (`before` when there is
    // none).
    int Back() const { return m_hasMedia ? m_ends.back : m_before; }

    // The rough face from medium `from` into the named layer `to`, when `to`
    // is a homogeneous layer with a roughness and differs from `from`.
    bool MakeFace(int from, int to, CScatterMatrix* face) const {
        if (to < 0 || from == kNoMedium || from == to) return false;
        const double sigma = m_model.layers[to].faceRoughness;
        if (sigma == 0.0) return false;
        RoughFace(m_ws.beams.Count(), m_light.k0, Epsilon(from), Epsilon(to), sigma, m_light.k[0],
                  m_light.k[1], m_model.lattice.g.data(), face);
        return true;
    }

    // The dielectric constant of a medium (1 for vacuum, and for a layer
    // whose medium this build has not computed).
    Complex Epsilon(int medium) const {
        return medium >= 0 && medium < static_cast<int>(m_ws.namedEpsilon.size())
                   ? m_ws.namedEpsilon[medium]
                   : Complex(1.0);
    }

    // Appends a piece as the next element (the first replaces the output).
    void Append(const CScatterMatrix& element) {
        if (m_empty) {
            *m_output = element;
            m_empty = false;
        } else {
            PAIR(m_output, element, m_ws.beams, m_model.mode);
        }
    }

    void Report(const std::string& message) override {
        tessarin::Report(m_model.messages, message);
    }

private:
    // Appends an element, with the rough face before it when it begins in a
    // rough homogeneous layer.  An element without media (an empty crystal)
    // is appended and leaves the media as they were.
    void AppendElement(const CScatterMatrix& element, const CPieceEnds& ends) {
        if (!ends.empty) {
            CScatterMatrix& face = CWorkspace::Get(m_ws.faces, m_depth, m_n);
            if (MakeFace(Back(), ends.front, &face)) Append(face);
            if (!m_hasMedia) m_ends.front = ends.front;
            m_ends.back = ends.back;
            m_hasMedia = true;
        }
        Append(element);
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
    int m_before;
    bool m_hasMedia = false;
    CPieceEnds m_ends;
};

} // namespace

int OccurrenceIndex(long long position) {
    return position < INT_MAX ? static_cast<int>(position) : INT_MAX;
}

void ComputeSlabMatrix(const CModel& model, const CLight& light, const CSlab& slab,
                       double layerValue, const BeamWaveVectors& beams, CScatterMatrix* out,
                       CSlabShared* shared) {
    const Complex K(light.k0);
    // The kept copies of the atoms serve this model only.
    if (shared != nullptr) shared->atoms.Bind(model.identity);
    if (model.Interatomic())
        ComputeSlabInteratomic(model.lmax, slab, K, light.k, model.lattice,
                               model.gaunt ? model.gaunt->Data() : nullptr, model.volumeCorrection,
                               out, shared, model.messages);
    else if (model.mode.scattering == EScattering::kKinematic)
        ComputeSlabIndependent(model.lmax, slab, layerValue, K, light.k, model.lattice,
                               model.volumeCorrection, out, shared);
    else
        ComputeSlabPlanes(model.lmax, slab, layerValue, K, light.k, model.lattice,
                          model.volumeCorrection, out, shared, model.mode.product);
    out->frontOffset = 0.0;
    out->backOffset = 0.0;
    ShiftReferencePlanes(out, slab.dL, slab.dR, beams);
}

bool BuildStructureMatrix(const CModel& model, const CLight& light, const CStructure& text,
                          CScatterMatrix* output, CWorkspace& ws, const SlabNotice& notice) {
    BuildLevel level(model, light, ws, notice, output, 0, 0, kNoMedium);
    return WalkStructure(text, level);
}

bool BuildFilm(const CModel& model, const CLight& light, CWorkspace& ws, const SlabNotice& notice) {
    ComputeBeamWaveVectors(light.k, light.k0, model.lattice.g.data(), model.lattice.N, &ws.beams);
    const int n = 2 * ws.beams.Count();
    if (ws.stack.N != n) ws.stack = CScatterMatrix(n);
    Reset(ws.stack, false);
    ws.backEpsilon = Complex(1.0);

    bool ok = true;
    const int layerCount = static_cast<int>(model.layers.size());
    for (int i = 0; i < layerCount; ++i)
        Reset(CWorkspace::Get(ws.named, i, n), false);
    ws.namedEpsilon.assign(layerCount, Complex(1.0));
    ws.namedEnds.assign(layerCount, CPieceEnds());
    for (int i = 0; ok && i < layerCount; ++i) {
        const CModelLayer& layer = model.layers[i];
        CScatterMatrix* entry = ws.named[i].get();
        switch (layer.kind) {
        case kLayerCrystal: {
            entry->SetIdentity();
            BuildLevel level(model, light, ws, notice, entry, 0, 0, kNoMedium);
            ok = WalkStructure(layer.structure, level);
            ws.namedEnds[i] = level.Ends();
            break;
        }
        case kLayerHomogeneous:
        case kLayerMaterial:
            ok = BuildHomogeneousLayer(model, light, layer, ws.beams, entry, &ws.averages,
                                       &ws.namedEpsilon[i]);
            ws.namedEnds[i].front = ws.namedEnds[i].back = i;
            break;
        case kLayerInterface:
            ok = BuildInterfaceLayer(model, light, layer, ws.beams, entry,
                                     &CWorkspace::Get(ws.slices, 0, n), &ws.averages);
            break;
        default: // an unknown kind stays a zero matrix
            break;
        }
    }
    const int substrate = model.substrate;
    if (ok && !model.substrateName.empty() &&
        (substrate < 0 || !IsHomogeneousKind(model.layers[substrate].kind))) {
        Report(model.messages, FormatMessage("Error: Substrate %s is not a homogeneous layer\n",
                                             model.substrateName.c_str()));
        ok = false;
    }
    if (ok) {
        ws.stack.SetIdentity();
        BuildLevel level(model, light, ws, notice, &ws.stack, 0, 0, kVacuum);
        ok = WalkStructure(model.film, level);
        if (ok && substrate >= 0) {
            // The half-space behind the film, with its rough face against
            // the medium the film ends in.
            CScatterMatrix& face = CWorkspace::Get(ws.faces, 0, n);
            const int before = level.Back();
            SubstrateFace(ws.beams.Count(), light.k0, level.Epsilon(before),
                          ws.namedEpsilon[substrate],
                          before == substrate ? 0.0 : model.layers[substrate].faceRoughness,
                          light.k[0], light.k[1], model.lattice.g.data(), &face);
            level.Append(face);
            ws.backEpsilon = ws.namedEpsilon[substrate];
        }
    }
    return ok;
}

} // namespace tessarin
