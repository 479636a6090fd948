// The modes of a calculation: how pieces of the film are joined and how the
// matrix products are taken.  The script chooses
// them through its constant tables (MS, M); the frozen model holds them as
// these enums, and PAIR and Repeat take them as an argument (a matrix does
// not carry a mode).
#pragma once

namespace tessarin {

// Multiple scattering between pieces (MS).
enum class EScattering {
    kKinematic,  // single scatterings with consistent phases (MS.KINEMATIC)
    kNone,       // one pass through each piece (MS.NONE)
    kLayer,      // all multiple reflections between pieces (MS.LAYER)
    kInteratomic // as kLayer, and inside every slab each atom's sublattice (MS.INTERATOMIC)
};

// Matrix products and the kernels of the pairing (M; see PAIR).
enum class EMatrixProduct {
    kDiagonal, // diagonal elements only in the NONE mode (M.DIAGONAL)
    kFull,     // full products, the fastest kernel for the size (M.FULL)
    kBlas,     // full products, always the library's kernels (M.BLAS)
    kReference // the hand-written pairing of earlier versions (no constant)
};

struct CPairMode {
    EScattering scattering = EScattering::kLayer;
    EMatrixProduct product = EMatrixProduct::kFull;
};

} // namespace tessarin
