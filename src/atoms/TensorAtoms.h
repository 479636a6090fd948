// The anisotropic atom models: a 3x3 complex scattering tensor T (Cartesian
// axes x, y, z, in electrons) whose dipole t-matrix in the basis of the
// l = 1 multipoles m = -1, 0, +1 is
//   tDipole = D * CartesianToBasis * T * BasisToCartesian,  D = -i (2/3) r_e k.
// For T = f I this is D f times the identity, the scalar model's entry.
//
// Magnetic models: T = F0 I + F1 A(m) with the magnetisation direction
// m = (sin theta cos phi, sin theta sin phi, cos theta) and
// A[i][j] = sum_k epsilon_ijk m_k: the charge part is symmetric, the magnetic
// part antisymmetric, and turning m together with the beam leaves the
// scattering unchanged.
#pragma once

#include "atoms/CAtom.h"
#include "atoms/FactorTable.h"

namespace tessarin {

// out = d * CartesianToBasis * tensor * BasisToCartesian (3x3, m = -1, 0, +1).
// out may not alias tensor.
void DipoleBasisTensor(const Complex tensor[3][3], const Complex& d, Complex out[3][3]);

// tensor = F0 I + F1 A(m(theta, phi)), angles in radians.
void MagneticTensor(const Complex& F0, const Complex& F1, double theta, double phi,
                    Complex tensor[3][3]);

// Shared implementation of the tensor models.  Only l = 1 scatters.
class CAnisotropicAtom : public CAtom {
public:
    // te[0] = th[0] = th[1] = 0 and te[1] = the isotropic dipole entry
    // (entries 1 only when lmax >= 1; entries above 1 are not written).
    void GetIsotropicT(Complex* te, Complex* th, int32_t lmax) const override;

    // out.E(1, i) = sum_j tDipole[i][j] in.E(1, j); out.E(0, 0) and the H
    // entries of l = 0, 1 become 0; entries of l >= 2 are left as they are.
    // With lists shorter than l = 1 only their l = 0 entries are cleared.
    void ScatterMultipoles(CMultipoleAmplitudes& out,
                           const CMultipoleAmplitudes& in) const override;

    Complex tensor[3][3] = {};  // electrons, Cartesian, row-major
    Complex tDipole[3][3] = {}; // dipole t-matrix, m = -1, 0, +1

protected:
    // tDipole from tensor at the wave number k.
    void SetDipoleTensor(const Complex& k);

    // The entry handed out as isotropic t: tr(tDipole) / 3.
    virtual Complex IsotropicDipoleEntry() const;
};

// Fixed charge factor F0 and magnetic factor F1, magnetisation (theta, phi).
class CMagneticAtom : public CAnisotropicAtom {
public:
    CMagneticAtom(const Complex& charge, const Complex& magnetic, double thetaRad, double phiRad)
        : F0(charge), F1(magnetic), theta(thetaRad), phi(phiRad) {}
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CMagneticAtom(*this); }

    Complex F0;   // charge factor, electrons
    Complex F1;   // magnetic factor, electrons
    double theta; // rad, polar angle of the magnetisation
    double phi;   // rad, azimuth of the magnetisation
};

// As CMagneticAtom with F0 = x - i y from fnCharge(E, layerValue) and
// F1 = x' - i y' from fnMagnetic(E, layerValue), fnCharge called first.  Its
// isotropic entry is tr(tDipole) / 3 = D F0, as for CMagneticAtom: the m = -1
// element would carry one helicity's magnetic part, which changes sign with
// the magnetisation and has no place in an average.
class CMagneticFunctionAtom : public CAnisotropicAtom {
public:
    CMagneticFunctionAtom(double thetaRad, double phiRad, PairFunction charge,
                          PairFunction magnetic)
        : fnCharge(std::move(charge)), fnMagnetic(std::move(magnetic)), theta(thetaRad),
          phi(phiRad) {}
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CMagneticFunctionAtom(*this); }
    bool UsesFactorFunctions() const override { return true; }

    PairFunction fnCharge;
    PairFunction fnMagnetic;
    double theta; // rad
    double phi;   // rad
};

// As CMagneticAtom with factors from the cache record dataKey: values p0..p3
// at E (p0, p1 from the charge-factor file, p2, p3 from the magnetic-factor
// file), F0 = p0 - i p1 and F1 = scale (p2 + i p3) (the magnetic file's
// second column enters with a plus sign; files are written for that).
class CMagneticFileAtom : public CAnisotropicAtom {
public:
    CMagneticFileAtom(const CFactorCache* factorCache, const char* key, double thetaRad,
                      double phiRad, double magneticScale)
        : cache(factorCache), theta(thetaRad), phi(phiRad), scale(magneticScale) {
        dataKey = MakeText(key);
    }
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CMagneticFileAtom(*this); }

    const CFactorCache* cache; // not owned
    double theta;              // rad
    double phi;                // rad
    double scale;              // factor on the magnetic file's values
};

// Uniaxial tensor diag(Fa, Fa, Fc), Fa = x - i y from fnA(E, layerValue),
// Fc from fnC, fnA called first.  Its isotropic entry is the in-plane
// element tDipole[0][0] = D Fa (the lattice sums run within a plane).
class CTetragonalFunctionAtom : public CAnisotropicAtom {
public:
    CTetragonalFunctionAtom(PairFunction a, PairFunction c)
        : fnA(std::move(a)), fnC(std::move(c)) {}
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CTetragonalFunctionAtom(*this); }
    bool UsesFactorFunctions() const override { return true; }

    PairFunction fnA; // xx and yy
    PairFunction fnC; // zz

protected:
    Complex IsotropicDipoleEntry() const override { return tDipole[0][0]; }
};

// Full tensor from the 18 values p of the cache record dataKey at E:
// tensor[r][c] = p[2n] - i p[2n + 1], n = 3r + c.
class CScatteringTensorFileAtom : public CAnisotropicAtom {
public:
    CScatteringTensorFileAtom(const CFactorCache* factorCache, const char* key)
        : cache(factorCache) {
        dataKey = MakeText(key);
    }
    void Prepare(int32_t lmax, const Complex& k, double layerValue) override;
    CAtom* Clone() const override { return new CScatteringTensorFileAtom(*this); }

    const CFactorCache* cache; // not owned
};

} // namespace tessarin
