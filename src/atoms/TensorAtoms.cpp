/*
 * Builds 3x3 dipole scattering tensors for the anisotropic atom models and applies them to the l =
 * 1 electric amplitudes. Each Prepare fills tensor in Cartesian x, y, z: a magnetic tensor from a
 * charge factor and a moment direction, a tetragonal one from two factors, or nine complex entries
 * from a file. SetDipoleTensor then re-expresses it in the m = -1, 0, +1 basis, scaled by D(k), as
 * tDipole, which GetIsotropicT and ScatterMultipoles read. Prepare must therefore run for the
 * current k before the other two.
 */
#include "atoms/TensorAtoms.h"

#include <cmath>

namespace tessarin {

namespace {

constexpr double a = 2.046653415892977;  // sqrt(4 pi / 3)
constexpr double b = 2.8944050182330705; // sqrt(8 pi / 3)
constexpr double c = 0.24430125595146;   // sqrt(3 / (16 pi))
constexpr double d = 0.3454941494713355; // sqrt(3 / (8 pi))

// Rows x, y, z; columns m = -1, 0, +1.
constexpr Complex kBasisToCartesian[3][3] = {
    {{-a, 0}, {0, 0}, {a, 0}},
    {{0, a}, {0, 0}, {0, a}},
    {{0, 0}, {-b, 0}, {0, 0}},
};

// Rows m = -1, 0, +1; columns x, y, z.  The inverse of kBasisToCartesian.
constexpr Complex kCartesianToBasis[3][3] = {
    {{-c, 0}, {0, -c}, {0, 0}},
    {{0, 0}, {0, 0}, {-d, 0}},
    {{c, 0}, {0, -c}, {0, 0}},
};

// out must not share storage with x or y, because entries are written while later rows of x and
// columns of y are still read.
void Multiply(const Complex x[3][3], const Complex y[3][3], Complex out[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Complex sum;
            for (int k = 0; k < 3; ++k)
                sum += x[i][k] * y[k][j];
            out[i][j] = sum;
        }
}

} // namespace

void DipoleBasisTensor(const Complex tensor[3][3], const Complex& dipole, Complex out[3][3]) {
    Complex tb[3][3];
    Multiply(tensor, kBasisToCartesian, tb);
    // Computes C^-1 T C with C = kBasisToCartesian, the same linear map expressed in the m basis;
    // the order matters because matrix products do not commute.
    Multiply(kCartesianToBasis, tb, out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = dipole * out[i][j];
}

void MagneticTensor(const Complex& F0, const Complex& F1, double theta, double phi,
                    Complex tensor[3][3]) {
    const double mx = std::sin(theta) * std::cos(phi);
    const double my = std::sin(theta) * std::sin(phi);
    const double mz = std::cos(theta);
    // A v = v x m: row 0 gives mz v_y - my v_z. The tensor is therefore F0 times the identity plus
    // F1 times the cross product with m; at theta = 0, m lies along z and A couples only x and y.
    const double A[3][3] = {{0, mz, -my}, {-mz, 0, mx}, {my, -mx, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tensor[i][j] = F1 * A[i][j] + (i == j ? F0 : Complex());
}

void CAnisotropicAtom::SetDipoleTensor(const Complex& k) {
    DipoleBasisTensor(tensor, DipoleFactor(k), tDipole);
}

Complex CAnisotropicAtom::IsotropicDipoleEntry() const {
    // One third of the trace, which is the same in either basis, so it equals D times the mean
    // diagonal of tensor; for the tetragonal model that is D (2 fa + fc) / 3.
    return (tDipole[0][0] + tDipole[1][1] + tDipole[2][2]) / 3.0;
}

void CAnisotropicAtom::GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const {
    te[0] = th[0] = Complex();
    // Only entries 0 and 1 are written; for lmax >= 2 the caller's higher entries are left
    // unchanged.
    if (lmax < 1) return;
    th[1] = Complex();
    te[1] = IsotropicDipoleEntry();
}

void CAnisotropicAtom::ScatterMultipoles(CMultipoleAmplitudes& out,
                                         const CMultipoleAmplitudes& in) const {
    // Only the first four H entries and E[0] are cleared; l >= 2 entries of out keep their values.
    for (int32_t i = 0; i < 4 && i < out.H.size(); ++i)
        out.H[i] = CAmplitudePair();
    if (out.E.size() > 0) out.E[0] = CAmplitudePair();
    // Indices 1..3 are the l = 1 entries m = -1, 0, +1; lists shorter than 4 receive only the
    // clears above.
    if (out.E.size() < 4 || in.E.size() < 4) return;
    for (int i = 0; i < 3; ++i) {
        CAmplitudePair sum;
        for (int j = 0; j < 3; ++j)
            for (int p = 0; p < 2; ++p)
                sum.v[p] += tDipole[i][j] * in.E[1 + j].v[p];
        out.E[1 + i] = sum;
    }
}

void CMagneticAtom::Prepare(int32_t, const Complex& k, double) {
    MagneticTensor(F0, F1, theta, phi, tensor);
    SetDipoleTensor(k);
}

void CMagneticFunctionAtom::Prepare(int32_t, const Complex& k, double layerValue) {
    const double energy = EnergyOfWaveNumber(k);
    const Vec2 charge = fnCharge(energy, layerValue);
    const Vec2 magnetic = fnMagnetic(energy, layerValue);
    MagneticTensor(Complex(charge.x, -charge.y), Complex(magnetic.x, -magnetic.y), theta, phi,
                   tensor);
    SetDipoleTensor(k);
}

void CMagneticFileAtom::Prepare(int32_t, const Complex& k, double) {
    const CFactorPoint p = LookupFactors(*cache, dataKey, EnergyOfWaveNumber(k));
    // The magnetic factor is p2 + i p3, not conjugated as the charge factor p0 - i p1 is, and is
    // multiplied by scale.
    MagneticTensor(Complex(p.values[0], -p.values[1]), scale * Complex(p.values[2], p.values[3]),
                   theta, phi, tensor);
    SetDipoleTensor(k);
}

void CTetragonalFunctionAtom::Prepare(int32_t, const Complex& k, double layerValue) {
    const double energy = EnergyOfWaveNumber(k);
    const Vec2 xa = fnA(energy, layerValue);
    const Vec2 xc = fnC(energy, layerValue);
    const Complex fa(xa.x, -xa.y), fc(xc.x, -xc.y);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tensor[i][j] = Complex();
    tensor[0][0] = tensor[1][1] = fa;
    tensor[2][2] = fc;
    SetDipoleTensor(k);
}

void CScatteringTensorFileAtom::Prepare(int32_t, const Complex& k, double) {
    const CFactorPoint p = LookupFactors(*cache, dataKey, EnergyOfWaveNumber(k));
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            const int n = 3 * r + col;
            // Row-major order: entry (r, col) takes values 2n and 2n + 1 with n = 3 r + col, so a
            // point needs 18 values; e.g. (1, 2) uses values 10 and 11.
            tensor[r][col] = Complex(p.values[2 * n], -p.values[2 * n + 1]);
        }
    SetDipoleTensor(k);
}

} // namespace tessarin
