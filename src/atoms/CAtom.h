// CAtom: the interface of every atom scattering model, and the multipole
// amplitudes the models scatter.
//
// A model prepares its t-matrix for a wave number, hands out the diagonal
// (l-only) part of it for the lattice sums, and turns incoming spherical-wave
// amplitudes into outgoing ones.  All models scatter through the electric
// dipole term (l = 1) only.  Factors are in electrons; a factor given as
// (f1, f2) is the complex number f1 - i f2 (absorption makes the imaginary
// part negative).  The dipole t-matrix entry of a scalar factor f is
//   t = D f,  D = -i (2/3) r_e k,
// r_e the classical electron radius (Angstrom), k the wave number
// (1/Angstrom): in the convention t = (S - 1) / 2 with outgoing waves
// exp(+i k r), this is the electric-dipole term of a scatterer whose forward
// scattering amplitude is -r_e f.
#pragma once

#include "base/CVector.h"
#include "base/Complex.h"
#include "base/Vec.h"

#include <cstdint>
#include <functional>

namespace tessarin {

constexpr double kDipoleLength = 1.8786268844666665e-5; // Angstrom, 2/3 of r_e

// D = -i (2/3) r_e k: the dipole t-matrix entry per electron of factor.
inline Complex DipoleFactor(const Complex& k) {
    return Complex(0.0, -kDipoleLength) * k;
}

// The photon energy (eV) of the wave number k (1/Angstrom): hc Re(k) / (2 pi).
double EnergyOfWaveNumber(const Complex& k);

// A factor source of the function-driven models: (energy in eV, layer
// value) -> (x, y), used as the factor x - i y.  The script binding fills it
// with a call into a script function.
using PairFunction = std::function<Vec2(double energy, double layerValue)>;

// The amplitudes of the two polarization states of the wave being expanded,
// carried side by side; every operation treats both alike.
struct CAmplitudePair {
    Complex v[2];
};

inline CAmplitudePair operator*(const Complex& t, const CAmplitudePair& a) {
    return {{t * a.v[0], t * a.v[1]}};
}

// Electric (E) and magnetic (H) multipole amplitudes: one pair per (l, m),
// l = 0 .. LMAX, m = -l .. l, at index l*l + l + m ((LMAX + 1)^2 entries).
struct CMultipoleAmplitudes {
    CMultipoleAmplitudes() = default;
    // (lmax + 1)^2 zero pairs in each list.
    explicit CMultipoleAmplitudes(int32_t lmax);

    static int32_t Index(int32_t l, int32_t m) { return l * l + l + m; }

    CVector<CAmplitudePair> E;
    CVector<CAmplitudePair> H;
};

class CAtom {
public:
    virtual ~CAtom() = default;

    // Computes and stores the t-matrix for the wave number k (1/Angstrom;
    // only Re k sets the energy at which factors are taken, the full k enters
    // D).  layerValue is handed on to script functions.  lmax >= 0.
    virtual void Prepare(int32_t lmax, const Complex& k, double layerValue) = 0;

    // Writes the diagonal t-matrix entries te[0 .. lmax] (electric) and
    // th[0 .. lmax] (magnetic) of the last Prepare; te and th have room for
    // lmax + 1 entries.
    virtual void GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const = 0;

    // out from in with the t-matrix of the last Prepare.  Writes at most the
    // entries both lists have; out and in must not be the same object.
    virtual void ScatterMultipoles(CMultipoleAmplitudes& out,
                                   const CMultipoleAmplitudes& in) const = 0;

    // A new heap copy of the model (same class, all members), owned by the
    // caller.  Copies call the same factor sources as the original.
    virtual CAtom* Clone() const = 0;

    // Charge scattering that depends on the momentum transfer.
    // ScatterMultipoles gives the forward scattering (q = 0).  A model whose
    // charge factor falls off with q (the form factor f0(q) of the atom's
    // electron cloud) reports true, and TransferCorrection(q) then gives the
    // change of its dipole t-matrix entry at momentum transfer
    // q = |k' - k| (1/Angstrom): D (f0(q) - f0(0)) with D of the last
    // Prepare.  Scattering from k into k' is ScatterMultipoles(in) plus
    // TransferCorrection(q) times the l = 1 entries of in (both members of
    // each pair, electric only); charge scattering is isotropic, so the
    // correction is a scalar for every model.  The default: no dependence.
    virtual bool DependsOnTransfer() const { return false; }
    virtual Complex TransferCorrection(double /*q*/) const { return Complex(); }

    // Whether Prepare calls factor functions (PairFunction), which the
    // script fills with calls into the interpreter.  Such a model may be
    // prepared on any calculation thread (the queue's and the scans'
    // workers): every call passes the run's callback gate, one at a time
    // (script/Callbacks.h).  Since the functions may return other values at
    // the next call and may read the script state, the model's averages are
    // never kept and CalcFields walks its jobs in order (CModel).
    virtual bool UsesFactorFunctions() const { return false; }

    CVector<Complex> TE; // electric t-matrix diagonal per l (scalar models)
    CVector<Complex> TH; // magnetic t-matrix diagonal per l (scalar models; zero)
    CText dataKey;       // key of the model's factor-cache record; empty if none
};

} // namespace tessarin
