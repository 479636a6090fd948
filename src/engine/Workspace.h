// CWorkspace: every matrix and scratch array one calculation needs, kept
// from one calculation to the next so that a scan or a fit allocates them
// once.  A workspace belongs to one caller (one thread) at a time; what it
// holds after a calculation is scratch, except `stack`, the film matrix of
// the last Calculate.  Matrices are allocated on first need and reallocated
// when the number of beams changes.  The expansion coefficients of the beams
// and the lattice sums are kept for the slabs of the same light, with the
// slab routines' scratch and the working copies of the model's atoms
// (slabShared, engine/SlabScattering.h), so that building a film again
// allocates nothing.
#pragma once

#include "base/CVector.h"
#include "base/Complex.h"
#include "engine/BeamWaveVectors.h"
#include "engine/HomogeneousLayers.h"
#include "engine/ScatterMatrix.h"
#include "engine/SlabScattering.h"

#include <memory>
#include <vector>

namespace tessarin {

// The media at the two ends of a named layer's piece, as the builder found
// them: the named homogeneous layer (entry index) the piece begins and ends
// with, or -1 for vacuum (a slab, an interface); empty for a piece without
// elements.
struct CPieceEnds {
    int front = -1;
    int back = -1;
    bool empty = false;
};

class CWorkspace {
public:
    CWorkspace() = default;
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    using Pool = std::vector<std::unique_ptr<CScatterMatrix>>;

    // Matrix `index` of the pool with dimension n (made, or remade when its
    // dimension differs; its contents are left to the caller).
    static CScatterMatrix& Get(Pool& pool, int index, int n) {
        if (static_cast<int>(pool.size()) <= index) pool.resize(index + 1);
        std::unique_ptr<CScatterMatrix>& m = pool[index];
        if (!m || m->N != n) m = std::make_unique<CScatterMatrix>(n);
        return *m;
    }

    BeamWaveVectors beams;             // of the current light
    CScatterMatrix stack;              // the film of the last Calculate
    Pool named;                        // one per named layer, in list order
    Pool slabPieces;                   // per nesting depth: the slab matrices of a level
    Pool groups;                       // per nesting depth: a group opened on that level
    Pool powers;                       // per nesting depth: the doubling of a repeated group
    Pool slices;                       // [0]: interface slices
    Pool faces;                        // per nesting depth: a rough face
    Pool cycles;                       // per nesting depth: a face and a group's contents, repeated
    std::vector<Complex> namedEpsilon; // per named layer: its medium (homogeneous kinds)
    std::vector<CPieceEnds> namedEnds; // per named layer: the media at its ends
    // Dielectric constant of the half-space behind `stack`: the substrate's,
    // 1 for vacuum.
    Complex backEpsilon{1.0};
    CVector<Complex> incident;  // incident amplitude vector, 2 x beams
    CVector<Complex> amplitude; // fields: amplitudes reaching the next slab
    CVector<Complex> next;      // fields: scratch of Tf times amplitude
    CVector<double> weights;    // intensities: flux weight per beam
    CSlabShared slabShared;     // waves and lattice sums of the current light
    CAverageCache averages;     // averaged homogeneous texts of the current energy
};

// One workspace per worker of a thread pool (parallel/ThreadPool.h), kept
// between runs like a single workspace.  Resize before the threads start;
// worker w then uses At(w) alone.
class CWorkspaceSet {
public:
    // At least n workspaces (existing ones are kept).
    void Resize(int n) {
        while (static_cast<int>(m_spaces.size()) < n)
            m_spaces.push_back(std::make_unique<CWorkspace>());
    }
    CWorkspace& At(int worker) { return *m_spaces[worker]; }

private:
    std::vector<std::unique_ptr<CWorkspace>> m_spaces;
};

} // namespace tessarin
