// The constants and the plain reading of the built-in f1, f2 table that the
// optics tests compute their independent values from (not through the
// program's material or atom code).
#pragma once

#include "atoms/Elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace tessarin;

namespace tabulated {

const double kRe = 2.8179403267e-5; // classical electron radius, Angstrom
const double kHc = 12398.326;       // eV Angstrom, the program's conversion
const double kNA = 6.02214076e23;   // 1/mol

// The forward factor (f1 + f_rel + f_NT, f2) of element Z at energy E by a
// plain walk over its tabulated points: f1 linear between them, f2 linear in
// (ln E, ln f2), the two corrections added as tabulated.
inline std::pair<double, double> ForwardFactors(int Z, double E) {
    const int begin = AnomalousBounds[Z - 1], end = AnomalousBounds[Z];
    const double correction =
        ForwardCorrections[Z - 1].relativistic + ForwardCorrections[Z - 1].nuclearThomson;
    for (int i = begin; i + 1 < end; ++i) {
        const float* a = AnomalousPoints[i];
        const float* b = AnomalousPoints[i + 1];
        if (E >= a[0] && E <= b[0]) {
            const double t = (E - a[0]) / (double(b[0]) - a[0]);
            const double u = std::log(E / a[0]) / std::log(double(b[0]) / a[0]);
            return {a[1] + t * (double(b[1]) - a[1]) + correction,
                    a[2] * std::pow(double(b[2]) / a[2], u)};
        }
    }
    ADD_FAILURE() << "energy " << E << " outside the data of Z = " << Z;
    return {0, 0};
}

} // namespace tabulated
