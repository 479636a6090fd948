// CSimulation: the script's calculation state.  Every script function reads
// and changes the current one.  A calculation does not read it: it is frozen
// into an immutable CModel first (engine/Model.h), and the script functions
// store what a calculation returns (intensities, field values) back here for
// the getters.
#pragma once

#include "base/CVector.h"
#include "base/Messages.h"
#include "engine/GauntTable.h"
#include "setup/CLayerSpec.h"
#include "setup/CLight.h"
#include "setup/CReciprocalLattice.h"
#include "setup/CSlab.h"

#include <memory>
#include <string>

namespace tessarin {

// Values of the script constants MS, NUM and M.
enum MultipleScatteringMode { kMsKinematic = 1, kMsNone = 2, kMsLayer = 3, kMsInteratomic = 4 };
enum NumericPrecision { kNumFloat = 0, kNumDouble = 1, kNumLongDouble = 3, kNumVovu = 4 };
// kMatrixReference is no script constant: the pairing of earlier versions,
// kept for benchmarks and comparisons (see PAIR).
enum MatrixAccuracy { kMatrixReference = -1, kMatrixDiagonal = 0, kMatrixFull = 1, kMatrixBlas = 2 };

class CSimulation {
public:
    CSimulation();

    int LMAX = 0;                             // angular-momentum cut-off, 0 to 7 (set by the entry)
    CVector<CSlab> slabs;                     // slab indices of structure strings index this list
    CReciprocalLattice lattice;               // surface lattice and beam set
    CLight light;                             // incident light
    CText structure;                          // the film structure string
    std::shared_ptr<const CGauntTable> gaunt; // Gaunt table of LMAX, shared with frozen models
    int multipleScattering = kMsLayer;        // MS constant value
    int numericPrecision = kNumDouble;        // NUM constant value; stored and copied only
    int matrixAccuracy = kMatrixFull;         // M constant value
    bool volumeCorrection = true;             // vovu.SetVolumeCorrection
    CVector<double> reflected;                // intensity per beam of the last calculation
    CVector<double> transmitted;              // intensity per beam of the last calculation
    CVector<CText> layerNames;                // names of the named layer list
    CVector<CLayerSpec> layers;               // the named layer list, parallel to layerNames
    CText
        substrate; // named homogeneous layer filling the half-space behind the film; empty: vacuum
    CVector<double> fieldFactors; // field factor per slab occurrence of the expanded structure
    int activeJob = 0;            // queue job last activated or computed
    int layerIndex = 0;           // slab being computed (GetLayerIndex)
    // Where calculations on models frozen from this state report warnings
    // and the reasons a structure cannot be built (base/Messages.h); none:
    // dropped.  The script layer writes them to standard error.
    MessageHandler messages;

    // A new Gaunt table for the current LMAX (0 to 7) replaces the state's
    // reference; models frozen before keep the old table alive.
    void RefillCoefficientTable();

    // The status report of vovu.PrintStatus, its lines ended.
    std::string StatusReport() const;
};

} // namespace tessarin
