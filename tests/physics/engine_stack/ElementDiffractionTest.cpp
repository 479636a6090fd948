// Element atoms whose charge scattering depends on the momentum transfer
// (CElementAtom) against independent calculations written here:
//
// - a thick silicon crystal built from stacked atomic planes, reflecting in
//   symmetric Bragg geometry, against two-beam dynamical theory with
//   chi_0 from f(0) and chi_h from f(q_h);
// - a thin film in the kinematic mode, into many beams, against the direct
//   sum over its atoms of single-scattering amplitudes with f(q) of each
//   pair of beams.
//
// The factor of an element is f(q, E) = f(0, E) + f0(q) - f0(0); the test
// evaluates f0(q) itself from the element's Cromer-Mann coefficients and
// takes the forward factor f(0, E) from the atom's tabulated record.
#include "FilmFixture.h"

#include "atoms/Elements.h"
#include "atoms/FactorTable.h"
#include "atoms/IsotropicAtoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tessarin;

using namespace film;

namespace {

constexpr double kPi = constants::kPi;

// Element atoms on one factor cache that outlives them.
class Elements {
public:
    CAtom* Atom(Film& f, const char* symbol) {
        const std::string key = "element" + std::to_string(m_count++);
        const CElement& element = BuildElementRecord(m_cache, key.c_str(), symbol);
        return f.Keep(new CElementAtom(&m_cache, key.c_str(), element));
    }

    // f(q, E) = f0(q) - f0(0) + f(0, E), the last from the record, f0 = sum a_i exp(-b_i (q / 4
    // pi)^2) + c written out here.
    cplx Factor(const CAtom* atom, double q, double energy) const {
        const CElementAtom* e = static_cast<const CElementAtom*>(atom);
        const CFactorPoint p = LookupFactors(m_cache, e->dataKey, energy);
        const cplx forward(p.values[0], -p.values[1]);
        return forward + FormFactor(*e->element, q) - FormFactor(*e->element, 0.0);
    }

    static double FormFactor(const CElement& element, double q) {
        const double* c = element.coefficients;
        const double s2 = std::pow(q / (4.0 * kPi), 2);
        double f0 = c[4];
        for (int i = 0; i < 4; ++i)
            f0 += c[i] * std::exp(-c[5 + i] * s2);
        return f0;
    }

private:
    CFactorCache m_cache;
    int m_count = 0;
};

// Peak, full width at half maximum, integrated reflectivity and centroid of
// a curve sampled on an even grid (linear interpolation at the half-maximum
// crossings, trapezoidal integrals).
struct Curve {
    double peak, fwhm, integral, centroid;
};

Curve Measure(const std::vector<double>& x, const std::vector<double>& y) {
    Curve c{};
    const size_t top = std::max_element(y.begin(), y.end()) - y.begin();
    c.peak = y[top];
    const double half = 0.5 * c.peak;
    size_t lo = top, hi = top;
    while (lo > 0 && y[lo - 1] >= half)
        --lo;
    while (hi + 1 < y.size() && y[hi + 1] >= half)
        ++hi;
    EXPECT_GT(lo, 0u);
    EXPECT_LT(hi + 1, y.size());
    const double left = x[lo - 1] + (half - y[lo - 1]) * (x[lo] - x[lo - 1]) / (y[lo] - y[lo - 1]);
    const double right = x[hi] + (half - y[hi]) * (x[hi + 1] - x[hi]) / (y[hi + 1] - y[hi]);
    c.fwhm = right - left;
    double moment = 0.0;
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        const double h = x[i + 1] - x[i];
        c.integral += 0.5 * h * (y[i] + y[i + 1]);
        moment += 0.5 * h * (x[i] * y[i] + x[i + 1] * y[i + 1]);
    }
    c.centroid = moment / c.integral;
    return c;
}

// A silicon reflection from stacked planes: one slab per period d of the
// planes normal to the surface, holding the atoms of one surface cell at
// heights z (relative to the slab centre).
struct Reflection {
    const char* name;
    double d;                    // Angstrom
    Vec2 a1, a2;                 // surface cell, Angstrom
    std::vector<double> heights; // Angstrom
};

} // namespace

TEST(ElementAtoms, BraggReflectionFollowsTwoBeamDynamicalTheory) {
    const double a = 5.4309; // Si, Angstrom
    const double s = a / std::sqrt(2.0);
    const double d111 = a / std::sqrt(3.0);
    const Reflection reflections[] = {
        // (004): one plane per a / 4 on the square cell a / sqrt 2
        {"Si(004)", a / 4.0, {s, 0.0}, {0.0, s}, {0.0}},
        // (111): pairs of planes a quarter of d apart on the hexagonal cell
        {"Si(111)", d111, {s, 0.0}, {0.5 * s, 0.5 * std::sqrt(3.0) * s}, {-d111 / 8, d111 / 8}},
    };
    const double energy = 8048.0;
    for (const Reflection& r : reflections)
        for (char pol : {'S', 'P'}) {
            SCOPED_TRACE(std::string(r.name) + " polarization " + pol);
            Elements elements;
            Film f(1.0, energy, 1);
            f.sim.lattice.SetLattice(r.a1, r.a2, r.d);
            CAtom* si = elements.Atom(f, "Si");
            const double K = f.K0(), G = 2.0 * kPi / r.d;
            const cplx fForward = elements.Factor(si, 0.0, energy);
            const cplx fBragg = elements.Factor(si, G, energy);
            // The same crystal of atoms with one factor for every pair of
            // beams, f(q_h) or f(0): slabs 1 and 2.
            CAtom* fixed[2] = {f.Atom(fBragg.real(), -fBragg.imag()),
                               f.Atom(fForward.real(), -fForward.imag())};
            for (CAtom* atom : {si, fixed[0], fixed[1]}) {
                std::vector<std::pair<CAtom*, Vec3>> atoms;
                for (double z : r.heights)
                    atoms.push_back({atom, Vec3{0.0, 0.0, z}});
                f.Slab(r.d, atoms);
            }

            const double volume = f.Area() * r.d;
            cplx F0 = 0.0, Fh = 0.0, Fhbar = 0.0;
            for (double z : r.heights) {
                F0 += fForward;
                Fh += fBragg * std::exp(cplx(0, G * z));
                Fhbar += fBragg * std::exp(cplx(0, -G * z));
            }
            // chi = -4 pi r_e F / (K^2 V); absorption (f = f1 - i f2) makes Im chi > 0.
            const double scale = -4.0 * kPi * kRe / (K * K * volume);
            const cplx chi0 = scale * F0, chiH = scale * Fh, chiHbar = scale * Fhbar;
            const double bragg = std::asin(G / (2.0 * K));
            const double C = pol == 'S' ? 1.0 : std::cos(2.0 * bragg);
            const double darwin = 2.0 * std::abs(C * std::sqrt(chiH * chiHbar)) /
                                  std::sin(2.0 * bragg); // total-reflection width
            const double centre = bragg - chi0.real() / std::sin(2.0 * bragg);

            std::vector<double> angles, theory;
            const int n = 640;
            for (int i = 0; i <= n; ++i) {
                angles.push_back(centre + darwin * (16.0 * i / n - 8.0));
                theory.push_back(TwoBeamReflectivity(angles[i], K, G, chi0, chiH, chiHbar, C));
            }
            // 2^22 periods of slab 0, 1 or 2: no light reaches the back.
            auto scan = [&](const char* structure) {
                f.Structure(structure);
                std::vector<double> computed;
                for (double alpha : angles) {
                    f.Glancing(alpha / constants::kDegToRad);
                    f.Polarization(pol);
                    f.Run();
                    computed.push_back(f.R());
                }
                return Measure(angles, computed);
            };
            const Curve want = Measure(angles, theory), got = scan("4194304*(0)");
            EXPECT_NEAR(got.peak, want.peak, 0.01 * want.peak);
            EXPECT_NEAR(got.fwhm, want.fwhm, 0.01 * want.fwhm);
            EXPECT_NEAR(got.integral, want.integral, 0.01 * want.integral);
            // The refraction shift of the centroid from the Bragg angle.
            const double shift = want.centroid - bragg;
            EXPECT_NEAR(got.centroid - bragg, shift, 0.01 * shift);
            EXPECT_GT(shift, 0.3 * darwin); // the shift is resolved

            // One factor for all pairs is plainly wrong: f(q_h) refracts too
            // little, f(0) reflects too strongly.
            const Curve bragged = scan("4194304*(1)"), forward = scan("4194304*(2)");
            EXPECT_LT(bragged.centroid - bragg, 0.8 * shift);
            EXPECT_GT(forward.fwhm, 1.2 * want.fwhm);
        }
}

// A thin film in the kinematic mode: every atom scatters the incident beam
// once into each beam g' with -2 pi i r_e f(q) (e_out . e_in) / (A kz'),
// f at the momentum transfer q = |k_g' - k| of that beam, and the phase
// exp(i (k - k_g').R) of its position R below the front face.
TEST(ElementAtoms, KinematicFilmIsTheSumOverAtomsWithTheFactorOfEachTransfer) {
    const double energy = 9000.0, d = 2.5;
    Elements elements;
    Film f(4.0, energy, 1);
    f.sim.lattice.SetRadius(3.3);
    CAtom* fe = elements.Atom(f, "Fe");
    CAtom* o = elements.Atom(f, "O");
    const std::vector<std::pair<CAtom*, Vec3>> cell = {{fe, Vec3{0.0, 0.0, -0.4}},
                                                       {o, Vec3{1.3, 2.1, 0.5}}};
    f.Slab(d, cell);
    const int periods = 5;
    f.Structure("5*(0)");
    f.sim.multipleScattering = kMsKinematic;
    f.Glancing(40.0, false, 12.0);
    const double K = f.K0();
    const double k[3] = {f.sim.light.k[0], f.sim.light.k[1], f.sim.light.k[2]};
    ASSERT_GT(k[2], 0.0); // light towards +z: depth below the front face is +z

    // e_theta (p = 0) and e_phi (p = 1) of a real direction q.
    auto basis = [&](const double q[3], int p, double e[3]) {
        const double inPlane = std::hypot(q[0], q[1]);
        const double c = q[0] / inPlane, s = q[1] / inPlane;
        if (p == 1) {
            e[0] = -s, e[1] = c, e[2] = 0.0;
        } else {
            e[0] = q[2] / K * c, e[1] = q[2] / K * s, e[2] = -inPlane / K;
        }
    };
    for (char pol : {'S', 'P'}) {
        f.Polarization(pol);
        f.Run();
        const cplx amplitude[2] = {C(f.sim.light.amplitudePi), C(f.sim.light.amplitudeSigma)};
        int diffracted = 0;
        double largestChange = 0.0;
        for (int g = 0; g < f.sim.lattice.N; ++g) {
            const double qx = k[0] + f.sim.lattice.g[g].re, qy = k[1] + f.sim.lattice.g[g].im;
            const double kz2 = K * K - qx * qx - qy * qy;
            if (kz2 <= 0.0) continue;                        // evanescent: nothing leaves the film
            const double out[3] = {qx, qy, -std::sqrt(kz2)}; // reflected, back out of the front
            const double transfer[3] = {out[0] - k[0], out[1] - k[1], out[2] - k[2]};
            const double q = std::sqrt(transfer[0] * transfer[0] + transfer[1] * transfer[1] +
                                       transfer[2] * transfer[2]);
            cplx r[2] = {0.0, 0.0}, forward[2] = {0.0, 0.0};
            for (int n = 0; n < periods; ++n)
                for (const auto& atom : cell) {
                    const Vec3& p = atom.second;
                    const double depth = (n + 0.5) * d + p.z;
                    const cplx phase = std::exp(
                        cplx(0, -(transfer[0] * p.x + transfer[1] * p.y + transfer[2] * depth)));
                    for (int po = 0; po < 2; ++po)
                        for (int pi = 0; pi < 2; ++pi) {
                            double eIn[3], eOut[3];
                            basis(k, pi, eIn);
                            basis(out, po, eOut);
                            const double dot =
                                eIn[0] * eOut[0] + eIn[1] * eOut[1] + eIn[2] * eOut[2];
                            const cplx s = amplitude[pi] * dot * phase *
                                           PlaneAmplitude(1.0, f.Area(), std::sqrt(kz2));
                            r[po] += s * elements.Factor(atom.first, q, energy);
                            forward[po] += s * elements.Factor(atom.first, 0.0, energy);
                        }
                }
            // Flux: intensities relative to the incident one carry kz' / kz.
            const double weight = std::sqrt(kz2) / k[2];
            const double expected = weight * (std::norm(r[0]) + std::norm(r[1]));
            const double withForwardFactor =
                weight * (std::norm(forward[0]) + std::norm(forward[1]));
            SCOPED_TRACE(std::string("polarization ") + pol + " beam " + std::to_string(g));
            // (The element table takes s = q / (4 pi) with pi to six
            // decimals, which changes f0 by a few 1e-7.)
            EXPECT_NEAR(f.R(g), expected, 1e-5 * expected);
            if (g > 0 && expected > 0.0) ++diffracted;
            largestChange = std::max(largestChange, std::fabs(withForwardFactor / expected - 1.0));
        }
        EXPECT_GE(diffracted, 2);
        // The fall-off of f0 with q matters here: f(0) would be far off.
        EXPECT_GT(largestChange, 0.2);
    }
}
