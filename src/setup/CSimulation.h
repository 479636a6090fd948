// CSimulation: the single calculation state.  Every script function reads
// and changes the current one; every calculation reads its inputs from it
// and writes its results back.  Copies (the queue computes on them) share
// the coefficient table, which only SetLMAX replaces.
#pragma once

#include "base/CVector.h"
#include "engine/ScatterMatrix.h"
#include "setup/CLayerSpec.h"
#include "setup/CLight.h"
#include "setup/CReciprocalLattice.h"
#include "setup/CSlab.h"

#include <cstdio>

// Values of the script constants MS, NUM and M.
enum MultipleScatteringMode { kMsKinematic = 1, kMsNone = 2, kMsLayer = 3, kMsInteratomic = 4 };
enum NumericPrecision { kNumFloat = 0, kNumDouble = 1, kNumLongDouble = 3, kNumVovu = 4 };
// kMatrixReference is no script constant: the pairing of earlier versions,
// kept for benchmarks and comparisons (see PAIR).
enum MatrixAccuracy { kMatrixReference = -1, kMatrixDiagonal = 0, kMatrixFull = 1, kMatrixBlas = 2 };

class CSimulation {
public:
    CSimulation();

    int LMAX = 0;                        // angular-momentum cut-off, 0 to 7 (set by the entry)
    CVector<CSlab> slabs;                // slab indices of structure strings index this list
    CReciprocalLattice lattice;          // surface lattice and beam set
    CLight light;                        // incident light
    CText structure;                     // the film structure string
    double* elm = nullptr;               // Gaunt-coefficient table, not owned (see SetLMAX)
    int multipleScattering = kMsLayer;   // MS constant value
    int numericPrecision = kNumDouble;   // NUM constant value; stored and copied only
    int matrixAccuracy = kMatrixFull;    // M constant value
    bool volumeCorrection = true;        // vovu.SetVolumeCorrection
    CVector<double> reflected;           // intensity per beam of the last calculation
    CVector<double> transmitted;         // intensity per beam of the last calculation
    CVector<CText> layerNames;           // names of the named layer list
    CVector<CLayerSpec> layers;          // the named layer list, parallel to layerNames
    CVector<CScatterMatrix> namedMatrices; // matrices of the named layers, made by the builder
    CVector<double> fieldFactors;        // field factor per slab occurrence of the expanded structure
    int activeJob = 0;                   // queue job last activated or computed
    int layerIndex = 0;                  // slab being computed (GetLayerIndex)

    // Discards the coefficient table and fills a new one for the current LMAX
    // (0 to 7).  The old table is freed: copies of the state that still point
    // to it must not outlive this call (the queue's copies do not).
    void RefillCoefficientTable();

    // Writes the status report (vovu.PrintStatus).
    void PrintStatus(FILE* stream) const;
};
