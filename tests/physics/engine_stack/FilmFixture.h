// A small film set up directly in a CSimulation (no script), built with the
// real builder, and the independent calculations the physics tests compare
// with.
#pragma once

#include "atoms/IsotropicAtoms.h"
#include "base/Complex.h"
#include "base/Constants.h"
#include "engine/Builder.h"
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "results/Intensities.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

using namespace tessarin;

namespace film {

using cplx = std::complex<double>;

constexpr double kRe = constants::kElectronRadius; // Angstrom

inline cplx C(Complex z) {
    return {z.re, z.im};
}

// Square lattice of side a, one beam, LMAX 1, the given photon energy.
class Film {
public:
    explicit Film(double a = 3.0, double energy = 8000.0, int lmax = 1) {
        sim.LMAX = lmax;
        sim.RefillCoefficientTable();
        sim.lattice.SetLattice({a, 0.0}, {0.0, a}, a);
        sim.light.SetEnergy(energy);
    }
    Film(const Film&) = delete;
    Film& operator=(const Film&) = delete;

    // A scalar atom of factor f1 - i f2 (electrons).
    CAtom* Atom(double f1, double f2) {
        atoms.emplace_back(new CScatteringFactorAtom(Complex(f1, -f2)));
        return atoms.back().get();
    }
    CAtom* Keep(CAtom* atom) {
        atoms.emplace_back(atom);
        return atom;
    }

    // A slab of thickness d with the atoms at the given positions.
    int Slab(double d, const std::vector<std::pair<CAtom*, Vec3>>& content = {}) {
        AddSlabs(sim, 1, d);
        CSlab& slab = sim.slabs[sim.slabs.size() - 1];
        for (const auto& a : content)
            AddAtomToSlab(slab, a.first, a.second);
        return sim.slabs.size() - 1;
    }
    // A slab of thickness d with one atom at its centre.
    int Plane(double d, CAtom* atom) { return Slab(d, {{atom, Vec3{0.0, 0.0, 0.0}}}); }

    void Hom(const char* name, const char* text) {
        CLayerSpec spec;
        spec.kind = kLayerHomogeneous;
        spec.structure = MakeText(text);
        AddOrReplaceLayer(sim, name, spec);
    }
    void Crystal(const char* name, const char* text) {
        CLayerSpec spec;
        spec.kind = kLayerCrystal;
        spec.structure = MakeText(text);
        AddOrReplaceLayer(sim, name, spec);
    }
    void Interface(const char* name, const char* top, const char* bottom, double d, int slices,
                   double sigma) {
        CLayerSpec spec;
        spec.kind = kLayerInterface;
        spec.structure = MakeText(top);
        spec.bottomStructure = MakeText(bottom);
        spec.thickness = d;
        spec.slices = slices;
        spec.roughness = sigma;
        AddOrReplaceLayer(sim, name, spec);
    }

    // Glancing angle alpha (degrees) from the front (theta = 90 - alpha), or
    // from the back (theta = 90 + alpha) when fromBack.
    void Glancing(double alphaDeg, bool fromBack = false, double phiDeg = 0.0) {
        sim.light.SetThetaPhi(fromBack ? 90.0 + alphaDeg : 90.0 - alphaDeg, phiDeg);
    }
    void Polarization(char p) { sim.light.SetPolarization(p); }
    void Structure(const char* text) { AssignText(sim.structure, text); }

    // Freezes the state, calculates it and stores the intensities (and,
    // while it runs, the slab counter as the layer index, as the script
    // does); returns the stack.  built tells whether the film could be built.
    std::unique_ptr<CScatterMatrix> Run() {
        const CModel model = FreezeModel(sim);
        CWorkspace ws;
        const CResult result =
            Calculate(model, sim.light, ws, [this](int number) { sim.layerIndex = number; });
        built = result.complete;
        sim.reflected = result.reflected;
        sim.transmitted = result.transmitted;
        return std::make_unique<CScatterMatrix>(ws.stack);
    }
    // The intensities of a given stack for the state's light and beams.
    void Intensities(const CScatterMatrix& m) {
        const CModel model = FreezeModel(sim);
        CWorkspace ws;
        CResult result;
        ComputeIntensities(model, sim.light, m, ws, result);
        sim.reflected = result.reflected;
        sim.transmitted = result.transmitted;
    }
    double R(int beam = 0) const { return sim.reflected[beam]; }
    double T(int beam = 0) const { return sim.transmitted[beam]; }

    double K0() const { return sim.light.k0; }
    // In-plane and normal components of the incident wave vector.
    double Q() const { return std::hypot(sim.light.k[0], sim.light.k[1]); }
    double Kz() const { return std::fabs(sim.light.k[2]); }
    double Area() const { return sim.lattice.area; }

    CSimulation sim;
    std::vector<std::unique_ptr<CAtom>> atoms;
    bool built = false;
};

// Amplitude reflection and transmission of a plane wave by a stack of
// homogeneous layers between vacuum on both sides, by the characteristic
// (2 x 2 transfer) matrices of the tangential fields: for each layer
// [[cos phi, i sin phi / p], [i p sin phi, cos phi]], phi = kz d, p = kz
// (sigma) or kz / eps (pi, the tangential magnetic field), kz = sqrt(eps k0^2
// - Q^2) with Im kz >= 0.  The pi coefficient is the ratio of the magnetic
// fields (equal to the e_theta amplitudes on the same side).
struct Layer {
    cplx eps;
    double d;
};

inline cplx RootUpper(cplx z) {
    cplx r = std::sqrt(z);
    if (r.imag() < 0.0 || (r.imag() == 0.0 && r.real() < 0.0)) r = -r;
    return r;
}

inline void TransferMatrixFilm(const std::vector<Layer>& layers, double k0, double q, double kz0,
                               bool pi, cplx* r, cplx* t) {
    cplx m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0;
    for (const Layer& layer : layers) {
        const cplx kz = RootUpper(layer.eps * k0 * k0 - q * q);
        const cplx p = pi ? kz / layer.eps : kz;
        const cplx c = std::cos(kz * layer.d), s = std::sin(kz * layer.d);
        const cplx a11 = c, a12 = cplx(0, 1) * s / p, a21 = cplx(0, 1) * p * s, a22 = c;
        const cplx n11 = a11 * m11 + a12 * m21, n12 = a11 * m12 + a12 * m22;
        const cplx n21 = a21 * m11 + a22 * m21, n22 = a21 * m12 + a22 * m22;
        m11 = n11;
        m12 = n12;
        m21 = n21;
        m22 = n22;
    }
    const cplx p0 = kz0, ps = kz0; // vacuum in front and behind
    const cplx a = ps * m11 - m21, b = p0 * (m22 - ps * m12);
    *r = (b - a) / (a + b);
    *t = m11 * (1.0 + *r) + m12 * p0 * (1.0 - *r);
}

// The same for the glancing angle alpha (radians).
inline void TransferMatrixFilm(const std::vector<Layer>& layers, double k0, double alphaRad,
                               bool pi, cplx* r, cplx* t) {
    TransferMatrixFilm(layers, k0, k0 * std::cos(alphaRad), k0 * std::sin(alphaRad), pi, r, t);
}

// eps of a medium of scalar atoms of factor f at density rho (1/Angstrom^3).
inline cplx Dielectric(cplx f, double rho, double k0) {
    return 1.0 - 4.0 * constants::kPi * kRe * rho * f / (k0 * k0);
}

// Darwin model of a stack of atomic sheets, one beam: sheet j at depth z_j
// with single-scattering amplitude s_j (forward s_j, backward s_j P, both
// sides alike) is driven by the field at the sheet, the incident waves plus
// half of the waves it emits into either side (the mean of the two limits).
// The waves even and odd under the mirror of the sheet, (forward +- backward),
// then scatter apart with strengths s_j (1 +- P):
//   t +- r = (1 + s_j (1 +- P) / 2) / (1 - s_j (1 +- P) / 2),
// for sigma (P = 1) t = 1 / (1 - s_j), r = s_j / (1 - s_j).  Vacuum between
// the sheets; all multiple reflections summed exactly through 2 x 2 transfer
// matrices of the (forward, backward) amplitudes.  z runs from the front face
// (0) to the back face (total); kz the normal wave-vector component in vacuum.
inline void SheetAmplitudes(cplx s, cplx P, cplx* r, cplx* t) {
    const cplx even = 0.5 * s * (1.0 + P), odd = 0.5 * s * (1.0 - P);
    const cplx plus = (1.0 + even) / (1.0 - even), minus = (1.0 + odd) / (1.0 - odd);
    *t = 0.5 * (plus + minus);
    *r = 0.5 * (plus - minus);
}

inline void DarwinSheets(const std::vector<double>& z, const std::vector<cplx>& s, cplx P,
                         double total, cplx kz, cplx* r, cplx* t) {
    cplx m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0;
    double position = 0.0;
    auto apply = [&](cplx a11, cplx a12, cplx a21, cplx a22) {
        const cplx n11 = a11 * m11 + a12 * m21, n12 = a11 * m12 + a12 * m22;
        const cplx n21 = a21 * m11 + a22 * m21, n22 = a21 * m12 + a22 * m22;
        m11 = n11;
        m12 = n12;
        m21 = n21;
        m22 = n22;
    };
    auto propagate = [&](double d) {
        const cplx e = std::exp(cplx(0, 1) * kz * d);
        apply(e, 0.0, 0.0, 1.0 / e);
    };
    for (size_t j = 0; j < z.size(); ++j) {
        propagate(z[j] - position);
        position = z[j];
        cplx rs, ts;
        SheetAmplitudes(s[j], P, &rs, &ts);
        apply(ts - rs * rs / ts, rs / ts, -rs / ts, 1.0 / ts);
    }
    propagate(total - position);
    *r = -m21 / m22;
    *t = m11 + m12 * *r;
}

// Symmetric Bragg reflectivity of a semi-infinite crystal by two-beam
// dynamical theory.  The crystal waves D0 e^{i k0.r}, Dh e^{i (k0 + G).r}
// with G = 2 pi / d along the normal satisfy
//   (k0^2 - K^2 (1 + chi0)) D0 = K^2 C chi_hbar Dh,
//   ((k0 + G)^2 - K^2 (1 + chi0)) Dh = K^2 C chi_h D0.
// With s = K sin(alpha) and the normal component of k0 inside s + eps
// (first order in eps and chi), u = 2 s eps - K^2 chi0 solves
//   u^2 - 2 W u + K^4 C^2 chi_h chi_hbar = 0,  W = s (G - 2 s) - K^2 chi0,
// and the root whose wave decays into the crystal (Im eps > 0) gives the
// reflected amplitude Dh / D0 = u / (K^2 C chi_hbar).  C: 1 for sigma, cos
// 2 theta for pi (at the glancing angle of the waves; cos 2 theta_B differs
// from it across the curve by terms of order chi).
inline double TwoBeamReflectivity(double alpha, double K, double G, cplx chi0, cplx chiH,
                                  cplx chiHbar, double C) {
    const double s = K * std::sin(alpha);
    const cplx W = s * (G - 2.0 * s) - K * K * chi0;
    const cplx root = std::sqrt(W * W - std::pow(K, 4) * C * C * chiH * chiHbar);
    cplx u = W + root;
    if (((u + K * K * chi0) / (2.0 * s)).imag() <= 0.0) u = W - root;
    return std::norm(u / (K * K * C * chiHbar));
}

// The single-plane amplitude s = -2 pi i r_e f / (A kz).
inline cplx PlaneAmplitude(cplx f, double area, cplx kz) {
    return -2.0 * constants::kPi * cplx(0, 1) * kRe * f / (area * kz);
}

inline double Rel(cplx a, cplx b) {
    const double scale = std::max(std::abs(a), std::abs(b));
    return scale == 0.0 ? 0.0 : std::abs(a - b) / scale;
}

} // namespace film
