/*
 * Gives the scalar atom models their t-matrix entries. Each Prepare computes one complex factor
 * for the energy of k, either fixed, from a function, or from the factor cache, and stores D(k) f
 * as the only nonzero entry TE[1] of lists sized max(lmax + 1, 2). GetIsotropicT copies those
 * lists into the caller's arrays, and ScatterMultipoles multiplies incoming amplitudes shell by
 * shell, so Prepare must run for the current energy before either. The element model also keeps D
 * for TransferCorrection, while the form-factor model reports a zero t-matrix and scatters its
 * list v instead.
 */
#include "atoms/IsotropicAtoms.h"

#include <algorithm>

namespace tessarin {

namespace {

// TE, TH = max(lmax + 1, 2) zeros and TE[1] = D f.
void FillScalarT(CVector<Complex>& te, CVector<Complex>& th, int32_t lmax, const Complex& k,
                 const Complex& f) {
    // The floor of 2 keeps index 1 valid even at lmax = 0: lmax = 0 gives two entries, lmax = 3
    // gives four.
    const int32_t n = std::max(lmax + 1, 2);
    te.assign(n, Complex());
    th.assign(n, Complex());
    te[1] = DipoleFactor(k) * f;
}

// Writes exactly lmax + 1 entries, so the caller's array must hold that many; entries past the
// list are zero (from.size() = 2, lmax = 4 gives to[2..4] = 0).
void CopyPadded(const CVector<Complex>& from, Complex* to, int32_t lmax) {
    for (int32_t l = 0; l <= lmax; ++l)
        to[l] = l < from.size() ? from[l] : Complex();
}

// The number of complete l shells (0 .. L-1) a list of `entries` holds.
int32_t ShellCount(int32_t entries) {
    // Shell l holds 2l + 1 entries, so shells 0 .. L-1 fill L^2 entries; e.g. 10 entries give L =
    // 3 (9 entries), and the tenth is not touched.
    int32_t l = 0;
    while ((l + 1) * (l + 1) <= entries)
        ++l;
    return l;
}

} // namespace

void CIsotropicAtom::SetDipoleEntry(int32_t lmax, const Complex& k, const Complex& f) {
    FillScalarT(TE, TH, lmax, k, f);
}

void CIsotropicAtom::GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const {
    CopyPadded(TE, te, lmax);
    CopyPadded(TH, th, lmax);
}

void CIsotropicAtom::ScatterMultipoles(CMultipoleAmplitudes& out,
                                       const CMultipoleAmplitudes& in) const {
    // Taking the minimum keeps every index inside TE and both lists: with TE of 2 entries and
    // lists of 16, only shells 0 and 1 (indices 0..3) are written, and later out entries keep
    // their values.
    const int32_t shellsE =
        std::min({TE.size(), ShellCount(in.E.size()), ShellCount(out.E.size())});
    for (int32_t l = 0; l < shellsE; ++l)
        for (int32_t i = l * l; i < (l + 1) * (l + 1); ++i)
            out.E[i] = TE[l] * in.E[i];
    const int32_t shellsH =
        std::min({TH.size(), ShellCount(in.H.size()), ShellCount(out.H.size())});
    for (int32_t l = 0; l < shellsH; ++l)
        for (int32_t i = l * l; i < (l + 1) * (l + 1); ++i)
            out.H[i] = TH[l] * in.H[i];
}

void CScatteringFactorAtom::Prepare(int32_t lmax, const Complex& k, double) {
    SetDipoleEntry(lmax, k, f);
}

void CScatteringFactorFunctionAtom::Prepare(int32_t lmax, const Complex& k, double layerValue) {
    const Vec2 xy = fn(EnergyOfWaveNumber(k), layerValue);
    // fn returns (x, y) and the factor is x - i y, the same sign rule the file model applies to
    // its first two values.
    SetDipoleEntry(lmax, k, Complex(xy.x, -xy.y));
}

void CScatteringFactorFileAtom::Prepare(int32_t lmax, const Complex& k, double) {
    const CFactorPoint p = LookupFactors(*cache, dataKey, EnergyOfWaveNumber(k));
    SetDipoleEntry(lmax, k, Complex(p.values[0], -p.values[1]));
}

void CElementAtom::Prepare(int32_t lmax, const Complex& k, double layerValue) {
    CScatteringFactorFileAtom::Prepare(lmax, k, layerValue);
    // Outside the tabulated energies the atom scatters nothing at any q.
    const CFactorData* record = FindFactorData(*cache, TextOf(dataKey));
    const double energy = EnergyOfWaveNumber(k);
    const bool tabulated =
        record != nullptr && record->primary.points.size() > 0 &&
        energy >= record->primary.points[0].energy &&
        energy <= record->primary.points[record->primary.points.size() - 1].energy;
    // A zero D here makes TransferCorrection return 0, so outside the table the atom scatters
    // nothing at any q.
    dipole = tabulated ? DipoleFactor(k) : Complex();
}

Complex CElementAtom::TransferCorrection(double q) const {
    // Subtracting f0Forward makes the correction vanish at q = 0, which leaves the forward factor
    // from Prepare unchanged there.
    return dipole * (ElementFormFactor(*element, q) - f0Forward);
}

void CFormFactorAtom::Prepare(int32_t lmax, const Complex& k, double) {
    lastLmax = lmax;
    lastWaveNumber = k.re;
    FillScalarT(TE, TH, lmax, k, f);
    const int32_t n = (lmax + 1) * (lmax + 1);
    // v is reallocated only when its size changes, so entries kept from an earlier Prepare with
    // the same lmax stay; e.g. lmax = 2 gives 9 entries.
    if (v.size() != n) v.assign(n, Complex());
}

void CFormFactorAtom::GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const {
    for (int32_t l = 0; l <= lmax; ++l)
        te[l] = th[l] = Complex();
}

void CFormFactorAtom::ScatterMultipoles(CMultipoleAmplitudes& out,
                                        const CMultipoleAmplitudes&) const {
    for (int32_t i = 0; i < out.E.size(); ++i) {
        const Complex value = i < v.size() ? v[i] : Complex();
        out.E[i] = {{value, value}};
    }
    for (int32_t i = 0; i < out.H.size(); ++i)
        out.H[i] = CAmplitudePair();
}

} // namespace tessarin
