// Small builders shared by the engine tests: beam sets with propagating and
// evanescent beams, pieces with reproducible pseudo-random matrices, and the
// largest absolute and relative differences between two pieces.
#pragma once

#include "engine/BeamWaveVectors.h"
#include "engine/ScatterMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace tessarin;

namespace piece_test {

// k0 = 2 / Angstrom; beams (0,0), (1, 0), (-1.5, 0.5) propagate, (3, 0)
// is evanescent.  zSign chooses the side the light comes from.
inline BeamWaveVectors FourBeams(double zSign) {
    const double k0 = 2.0;
    const double k[3] = {0.3, 0.1, zSign * std::sqrt(k0 * k0 - 0.1)};
    const Complex g[4] = {Complex(0.0, 0.0), Complex(1.0, 0.0), Complex(-1.5, 0.5),
                          Complex(3.0, 0.0)};
    BeamWaveVectors beams;
    ComputeBeamWaveVectors(k, k0, g, 4, &beams);
    return beams;
}

// Deterministic values in [-1, 1).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }
    Complex NextComplex(double scale) { return Complex(scale * Next(), scale * Next()); }

private:
    uint64_t state_;
};

// A piece with transmissions near the identity and small reflections.
inline CScatterMatrix RandomPiece(int n, uint64_t seed) {
    Random random(seed);
    CScatterMatrix p(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            Complex unit = (i == j) ? Complex(0.8, 0.3) : Complex();
            p.Tf[i][j] = unit + random.NextComplex(0.2);
            p.Tb[i][j] = unit + random.NextComplex(0.2);
            p.Rf[i][j] = random.NextComplex(0.25);
            p.Rb[i][j] = random.NextComplex(0.25);
        }
    return p;
}

inline double MaxDifference(const CScatterMatrix& a, const CScatterMatrix& b) {
    double d = 0.0;
    const ComplexMatrix ma[4] = {a.Tf, a.Rb, a.Rf, a.Tb};
    const ComplexMatrix mb[4] = {b.Tf, b.Rb, b.Rf, b.Tb};
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < a.N; ++i)
            for (int j = 0; j < a.N; ++j)
                d = std::max(d, Modulus(ma[m][i][j] - mb[m][i][j]));
    return d;
}

// Largest over the four matrices of max |a - b| / max |b| (the normwise
// relative difference of each matrix); a zero matrix b counts absolutely.
inline double RelativeDifference(const CScatterMatrix& a, const CScatterMatrix& b) {
    const ComplexMatrix ma[4] = {a.Tf, a.Rb, a.Rf, a.Tb};
    const ComplexMatrix mb[4] = {b.Tf, b.Rb, b.Rf, b.Tb};
    double worst = 0.0;
    for (int m = 0; m < 4; ++m) {
        double difference = 0.0, size = 0.0;
        for (int i = 0; i < a.N; ++i)
            for (int j = 0; j < a.N; ++j) {
                difference = std::max(difference, Modulus(ma[m][i][j] - mb[m][i][j]));
                size = std::max(size, Modulus(mb[m][i][j]));
            }
        worst = std::max(worst, size > 0.0 ? difference / size : difference);
    }
    return worst;
}

} // namespace piece_test
