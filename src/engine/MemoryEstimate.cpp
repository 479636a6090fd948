#include "engine/MemoryEstimate.h"

#include "base/Complex.h"
#include "engine/Model.h"
#include "engine/SlabScattering.h"
#include "setup/CLayerSpec.h"
#include "setup/Structure.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace tessarin {

namespace {

// Sizes are summed in doubles: a beam count near its limit makes products
// beyond what size_t holds on small machines, and the estimate only needs
// to be compared.
using Bytes = double;

constexpr Bytes kComplex = sizeof(Complex);
// Heap blocks carry a header and are rounded up; CVectors keep a share
// count beside their data.
constexpr Bytes kBlockOverhead = 32;
// What depends on neither the beams nor the texts: working copies of the
// atoms, kept averages, small vectors.
constexpr Bytes kFixedAllowance = 1 << 20;
// A quarter more than the count, for what it cannot see exactly: the
// allocator's rounding of large blocks and vectors grown beyond their size.
constexpr Bytes kMargin = 1.25;

// One N x N complex matrix with its row pointers.
Bytes Matrix(Bytes n) {
    return n * n * kComplex + n * sizeof(void*) + 2 * kBlockOverhead;
}

// A piece: its four matrices.
Bytes Piece(Bytes n) {
    return 4 * Matrix(n);
}

// A piece that others are paired into: six scratch matrices more, 2N
// pivots and one column.
Bytes PairedPiece(Bytes n) {
    return 10 * Matrix(n) + 2 * n * sizeof(int) + n * kComplex + 2 * kBlockOverhead;
}

// The number of groups nested inside each other in s.
int GroupDepth(const CStructure& s) {
    std::vector<uint32_t> open; // ends of the groups around the item
    int depth = 0;
    for (uint32_t i = 0; i < s.items.size(); ++i) {
        while (!open.empty() && i >= open.back())
            open.pop_back();
        if (s.items[i].kind == CStructureItem::Kind::kGroup) {
            open.push_back(s.items[i].end);
            depth = std::max(depth, static_cast<int>(open.size()));
        }
    }
    return depth;
}

// Slabs in the expansion of the items [begin, end) of s, at most limit.
Bytes ExpandedLength(const CStructure& s, uint32_t begin, uint32_t end, Bytes limit) {
    Bytes length = 0;
    for (uint32_t i = begin; i < end && length < limit; i = s.items[i].end) {
        const CStructureItem& item = s.items[i];
        if (item.kind == CStructureItem::Kind::kSlab) length += 1;
        if (item.kind == CStructureItem::Kind::kError) break;
        if (item.kind == CStructureItem::Kind::kGroup && item.value > 0)
            length += item.value * ExpandedLength(s, i + 1, item.end, limit);
    }
    return std::min(length, limit);
}

// The scratch the planes of the slabs need (ComputeSlabPlanes): whether some
// plane is solved in the waves, the largest system of a plane solved in the
// multipoles of its atoms, and whether some slab has atoms at several heights.
struct PlaneScratch {
    bool waves = false;
    Bytes atomSystem = 0;
    bool severalHeights = false;
};

PlaneScratch PlanesOf(const CModel& model) {
    PlaneScratch p;
    const int multipoles = (model.lmax + 1) * (model.lmax + 1) - 1;
    for (const CSlab& slab : model.slabs) {
        // The atoms of each height, and whether one of them depends on q.
        std::map<double, std::pair<int, bool>> planes;
        for (int a = 0; a < slab.atoms.size(); ++a) {
            std::pair<int, bool>& plane = planes[slab.positions[a].z];
            ++plane.first;
            plane.second = plane.second || slab.atoms[a]->DependsOnTransfer();
        }
        p.severalHeights = p.severalHeights || planes.size() > 1;
        for (const auto& plane : planes) {
            const int atoms = plane.second.first;
            if (PlaneInAtomSpace(atoms, plane.second.second, model.lmax, model.lattice.N))
                p.atomSystem = std::max(p.atomSystem, Bytes(atoms) * multipoles);
            else
                p.waves = true;
        }
    }
    return p;
}

// The waves of the beams, the slab scratch and, in the INTERATOMIC mode,
// its arrays and lattice tables (engine/SlabScattering.cpp).
Bytes SlabShared(const CModel& model) {
    const Bytes beams = model.lattice.N;
    const Bytes multipoles = Bytes(model.lmax + 1) * (model.lmax + 1);
    // A multipole expansion: E and H, one pair of complex numbers per (l, m).
    const Bytes expansion = 2 * (multipoles * 2 * kComplex + kBlockOverhead) + kBlockOverhead;
    Bytes bytes = 4 * beams * expansion + 3 * beams * kComplex + 2 * beams * kComplex;
    if (model.mode.scattering == EScattering::kNone ||
        model.mode.scattering == EScattering::kLayer) {
        // ComputeSlabPlanes: for planes solved in the waves the 2N x 2N
        // system of SolvePlane, its pivots and the library's work array (2N x
        // 64 at most); for planes solved in the multipoles of their r atoms
        // U and V^T (2N x r each) and the r x r system; where a slab has atoms
        // at several heights the planes joined so far (paired into).
        const Bytes n = 2 * beams;
        const PlaneScratch planes = PlanesOf(model);
        if (planes.waves)
            bytes +=
                Matrix(2 * n) + 2 * n * sizeof(int) + 2 * n * 64 * kComplex + 3 * kBlockOverhead;
        const Bytes r = planes.atomSystem;
        if (r > 0) bytes += (4 * n * r + r * r) * kComplex + r * sizeof(int) + 4 * kBlockOverhead;
        if (planes.severalHeights) bytes += PairedPiece(n);
    }
    if (model.Interatomic()) {
        const Bytes block = Bytes(model.lmax) * (model.lmax + 2);
        bytes += 2 * block * 4 * beams * kComplex;     // right-hand sides
        bytes += 2 * 4 * beams * 2 * block * kComplex; // projections, solutions
        bytes += 16 * beams * beams * kComplex;        // amplitudes
        // Lattice tables: two blocks of about (LMAX+1)^2 / 2 multipoles
        // each, an omega and an M matrix, terms and scales per element.
        const Bytes side = multipoles;
        bytes += 2 * side * side * (2 * kComplex + sizeof(int) + sizeof(double)) +
                 2 * side * side * (2 * model.lmax + 1) * 24;
    }
    return bytes;
}

// Vectors linear in the beams outside the slab routines: beam wave vectors,
// incident amplitudes, flux weights, intensities, field amplitudes.
Bytes BeamVectors(const CModel& model) {
    const Bytes beams = model.lattice.N;
    return beams *
           (3 * kComplex + 2 * kComplex + 4 * sizeof(double) + 4 * sizeof(double) + 4 * kComplex);
}

} // namespace

size_t CalculationWorkspaceBytes(const CModel& model) {
    const Bytes n = 2.0 * model.lattice.N;
    Bytes bytes = PairedPiece(n); // the stack
    int depth = GroupDepth(model.film);
    bool interfaces = false;
    bool rough = false;
    for (const CModelLayer& layer : model.layers) {
        switch (layer.kind) {
        case kLayerCrystal:
            bytes += PairedPiece(n);
            depth = std::max(depth, GroupDepth(layer.structure));
            break;
        case kLayerInterface:
            bytes += PairedPiece(n);
            interfaces = true;
            break;
        default:
            bytes += Piece(n);
            break;
        }
        if (layer.faceRoughness != 0.0) rough = true;
    }
    if (interfaces) bytes += PairedPiece(n); // the slices
    // Slab and face pieces on every depth; group, power (and cycle) on every
    // depth that opens a group.
    bytes += (depth + 1) * 2 * Piece(n);
    bytes += depth * (rough ? 3 : 2) * PairedPiece(n);
    bytes += SlabShared(model) + BeamVectors(model) + kFixedAllowance;
    return static_cast<size_t>(std::min<Bytes>(kMargin * bytes, static_cast<Bytes>(SIZE_MAX / 2)));
}

size_t FieldWorkspaceBytes(const CModel& model) {
    const Bytes n = 2.0 * model.lattice.N;
    const Bytes limit = kMaxExpandedSlabs;
    const Bytes slabs =
        ExpandedLength(model.film, 0, static_cast<uint32_t>(model.film.items.size()), limit);
    // The expansion as a list of indices (twice while it is copied) and the
    // field values (twice likewise).
    const Bytes expansion = slabs * 2 * (sizeof(int) + sizeof(double));
    const Bytes bytes =
        Piece(n) + SlabShared(model) + BeamVectors(model) + expansion + kFixedAllowance;
    return static_cast<size_t>(std::min<Bytes>(kMargin * bytes, static_cast<Bytes>(SIZE_MAX / 2)));
}

} // namespace tessarin
