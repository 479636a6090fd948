// The constants and the plain reading of the built-in f1, f2 table that the
// optics tests compute their independent values from (not through the
// program's material or atom code).
#pragma once

#include "atoms/Elements.h"

#include <gtest/gtest.h>

#include <utility>

namespace tabulated {

const double kRe = 2.8179403267e-5; // classical electron radius, Angstrom
const double kHc = 12398.326;       // eV Angstrom, the program's conversion
const double kNA = 6.02214076e23;   // 1/mol

// f1, f2 of element Z at energy E by a plain walk over its tabulated points,
// linear between them.
inline std::pair<double, double> Factors(int Z, double E) {
    const int begin = AnomalousBounds[Z - 1], end = AnomalousBounds[Z];
    for (int i = begin; i + 1 < end; ++i) {
        const double e0 = AnomalousPoints[i][0], e1 = AnomalousPoints[i + 1][0];
        if (E >= e0 && E <= e1) {
            const double t = (E - e0) / (e1 - e0);
            return {AnomalousPoints[i][1] + t * (AnomalousPoints[i + 1][1] - AnomalousPoints[i][1]),
                    AnomalousPoints[i][2] +
                        t * (AnomalousPoints[i + 1][2] - AnomalousPoints[i][2])};
        }
    }
    ADD_FAILURE() << "energy " << E << " outside the data of Z = " << Z;
    return {0, 0};
}

} // namespace tabulated
