// The scalar atom models: one complex factor f per energy, t-matrix
// diagonal with the single entry TE[1] = D f (see CAtom.h).
//
// Prepare sizes TE and TH to lmax + 1 entries, but to at least two, so the
// dipole entry exists even at lmax = 0; GetIsotropicT and ScatterMultipoles
// never write beyond what their caller handed in, so at lmax = 0 the atom
// scatters nothing (the monopole entry is zero).
#pragma once

#include "atoms/CAtom.h"
#include "atoms/Elements.h"
#include "atoms/FactorTable.h"

namespace tessarin {

// Shared implementation of the scalar models.
class CIsotropicAtom : public CAtom {
public:
    // te[l] = TE[l], th[l] = TH[l] for l = 0 .. lmax (0 beyond the lists).
    void GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const override;

    // out.E(l, m) = TE[l] in.E(l, m), out.H(l, m) = TH[l] in.H(l, m) for every
    // l the lists and TE hold.
    void ScatterMultipoles(CMultipoleAmplitudes& out,
                           const CMultipoleAmplitudes& in) const override;

protected:
    // TE, TH = max(lmax + 1, 2) zeros, then TE[1] = D(k) f.
    void SetDipoleEntry(int32_t lmax, const Complex& k, const Complex& f);
};

// A fixed factor f.
class CScatteringFactorAtom : public CIsotropicAtom {
public:
    explicit CScatteringFactorAtom(const Complex& factor) : f(factor) {}
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CScatteringFactorAtom(*this); }

    Complex f; // electrons
};

// f = x - i y with (x, y) = fn(E, layerValue).
class CScatteringFactorFunctionAtom : public CIsotropicAtom {
public:
    explicit CScatteringFactorFunctionAtom(PairFunction function) : fn(std::move(function)) {}
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CScatteringFactorFunctionAtom(*this); }
    bool UsesFactorFunctions() const override { return true; }

    PairFunction fn;
};

// f = p0 - i p1 from the first two values of the cache record dataKey at E
// (0 outside the tabulated range).  The cache must outlive the model.
class CScatteringFactorFileAtom : public CIsotropicAtom {
public:
    CScatteringFactorFileAtom(const CFactorCache* factorCache, const char* key)
        : cache(factorCache) {
        dataKey = MakeText(key);
    }
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CScatteringFactorFileAtom(*this); }

    const CFactorCache* cache; // not owned
};

// An element atom whose charge scattering depends on the momentum transfer
// (NewElementAtom): for scattering from k into k' its factor is
//   f(q, E) = f(0, E) + f0(q) - f0(0),  q = |k' - k|,
// f0 from the element's Cromer-Mann coefficients and the forward factor
// f(0, E) = F1(E) - i f2(E) from the cache record dataKey (BuildElementRecord:
// F1 = f1 + f_rel + f_NT of the built-in data, or the f1 of a file).
// Prepare and ScatterMultipoles give the forward factor f(0, E), which also
// sets refraction, absorption and the homogeneous averages;
// TransferCorrection(q) = D (f0(q) - f0(0)) adds the fall-off of the charge
// scattering with q for every other pair of waves.  Outside the tabulated
// energies the factor is 0 at every q, as for the other file models.
class CElementAtom : public CScatteringFactorFileAtom {
public:
    CElementAtom(const CFactorCache* factorCache, const char* key, const CElement& element)
        : CScatteringFactorFileAtom(factorCache, key), element(&element),
          f0Forward(ElementFormFactor(element, 0.0)) {}
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CElementAtom(*this); }
    bool DependsOnTransfer() const override { return true; }
    Complex TransferCorrection(double q) const override;

    const CElement* element; // the built-in table's row, not owned
    double f0Forward;        // f0(0), electrons
    Complex dipole;          // D of the last Prepare (0 outside the table)
};

// A fixed factor that contributes no scattering to the layer calculation:
// its isotropic t-matrix is zero and it scatters the amplitude list v
// (zeros; nothing fills it) whatever comes in.
class CFormFactorAtom : public CAtom {
public:
    explicit CFormFactorAtom(const Complex& factor) : f(factor) {}

    // Records lmax and Re k, fills TE and TH as a scalar model with f, and
    // sizes v to (lmax + 1)^2 zero entries when its size differs.
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    // te[0 .. lmax] = th[0 .. lmax] = 0.
    void GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const override;
    // out.E = v (both members of each pair), out.H = 0; entries v does not
    // hold count as 0.
    void ScatterMultipoles(CMultipoleAmplitudes& out,
                           const CMultipoleAmplitudes& in) const override;
    CAtom* Clone() const override { return new CFormFactorAtom(*this); }

    Complex f;                   // electrons
    CVector<Complex> v;          // outgoing electric amplitudes per (l, m)
    double lastWaveNumber = 1.0; // 1/Angstrom, Re k of the last Prepare
    int32_t lastLmax = 1;        // lmax of the last Prepare
};

} // namespace tessarin
