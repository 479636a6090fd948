// The interatomic mode against a coupled-dipole calculation written here:
// point dipoles of polarizability alpha = -r_e f / K^2 on the lattice, each
// driven by the incident wave and by the fields of all others (the dyadic
// Green's function summed directly over the lattice, which converges for a
// wave number K with a clearly positive imaginary part), and the plane-wave
// fields of the dipole sheet.
#include "FilmFixture.h"

#include "atoms/TensorAtoms.h"
#include "engine/SlabScattering.h"
#include "engine/WaveFunctions.h"
#include "setup/CReciprocalLattice.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace tessarin;

using namespace film;

namespace {

using Vec = std::array<cplx, 3>;
using Mat = std::array<Vec, 3>;

// Field at r of a unit dipole at the origin, as a matrix acting on p:
// e^{iKr}/r [K^2 (I - n n) + (3 n n - I)(1/r^2 - i K/r)].
Mat DipoleField(double x, double y, double z, cplx K) {
    const double r = std::sqrt(x * x + y * y + z * z);
    const double n[3] = {x / r, y / r, z / r};
    const cplx e = std::exp(cplx(0, 1) * K * r) / r;
    const cplx near = 1.0 / (r * r) - cplx(0, 1) * K / r;
    Mat g{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double nn = n[i] * n[j], delta = i == j ? 1.0 : 0.0;
            g[i][j] = e * (K * K * (delta - nn) + (3.0 * nn - delta) * near);
        }
    return g;
}

// Solves the 3 x 3 system m x = b by Cramer's rule.
Vec Solve(const Mat& m, const Vec& b) {
    auto det = [](const Mat& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const cplx d = det(m);
    Vec x;
    for (int c = 0; c < 3; ++c) {
        Mat a = m;
        for (int r = 0; r < 3; ++r)
            a[r][c] = b[r];
        x[c] = det(a) / d;
    }
    return x;
}

// e_theta (p = 0) or e_phi (p = 1) of the direction q for wave number K.
Vec Polarization(const Vec& q, cplx K, int p) {
    const double inPlane = std::hypot(q[0].real(), q[1].real());
    const double c = q[0].real() / inPlane, s = q[1].real() / inPlane;
    if (p == 1) return {-s, c, 0.0};
    const cplx cosTheta = q[2] / K, sinTheta = inPlane / K;
    return {cosTheta * c, cosTheta * s, -sinTheta};
}

} // namespace

// One plane of atoms on a lattice A1, A2 at the complex wave number K; the
// factor is strong enough that the coupling changes the amplitudes by more
// than 1e-3.
struct CoupledCase {
    const char* name;
    Vec2 a1, a2; // Angstrom
    cplx K;      // 1/Angstrom
    cplx f;      // electrons
    // Allowed difference: relative to the amplitude itself, and relative to
    // the amplitude of the uncoupled sheet (near the many nearly grazing
    // beams of a large cell the two sums agree to a few 1e-8 of it).
    double tolerance;
    double sheetTolerance;
};

const CoupledCase kCoupledCases[] = {
    // small oblique cell, strongly absorbing medium
    {"oblique 3 A", {3.0, 0.0}, {1.0, 3.2}, cplx(4.05, 0.6), cplx(2000.0, -300.0), 1e-8, 0.0},
    // large cells at X-ray wave numbers (7 and 12 keV) with Im K = 1e-3 Re K:
    // the reciprocal sum needs many more shells than for small cells
    {"45 x 55 A, 7 keV",
     {45.0, 0.0},
     {3.0, 55.0},
     cplx(3.5474, 3.5474e-3),
     cplx(4e5, -6e4),
     1e-8,
     1e-7},
    {"60 A, 12 keV",
     {60.0, 0.0},
     {0.0, 60.0},
     cplx(6.0813, 6.0813e-3),
     cplx(1e6, -1e5),
     1e-8,
     1e-7},
};

TEST(Interatomic, OnePlaneEqualsCoupledDipoles) {
    for (const CoupledCase& c : kCoupledCases) {
        SCOPED_TRACE(c.name);
        CReciprocalLattice lattice;
        lattice.SetLattice(c.a1, c.a2, 3.2);
        const cplx f = c.f;
        CScatteringFactorAtom atom(Complex(f.real(), f.imag()));
        CSlab slab;
        AddAtomToSlab(slab, &atom, Vec3{0.0, 0.0, 0.0});
        std::vector<double> elm(constants::kElmTableSize);

        const cplx K = c.K;
        const cplx alpha = -kRe * f / (K * K);
        // The terms fall as e^{-Im K R}: sum out to Im K R = 32.
        const double spacing = std::min(std::hypot(c.a1.x, c.a1.y), std::hypot(c.a2.x, c.a2.y));
        const int n = static_cast<int>(32.0 / (K.imag() * spacing)) + 2;
        for (double thetaDeg : {40.0, 140.0}) {
            const double theta = thetaDeg * constants::kDegToRad, phi = 20.0 * constants::kDegToRad;
            const double k[3] = {K.real() * std::sin(theta) * std::cos(phi),
                                 K.real() * std::sin(theta) * std::sin(phi),
                                 K.real() * std::cos(theta)};
            const bool reversed = k[2] < 0.0;
            const cplx kz = RootUpper(K * K - k[0] * k[0] - k[1] * k[1]);

            // The lattice sum of the dipole fields at the origin, with the Bloch
            // phase of the incident wave.
            Mat lattice_sum{};
            for (int j1 = -n; j1 <= n; ++j1)
                for (int j2 = -n; j2 <= n; ++j2) {
                    if (j1 == 0 && j2 == 0) continue;
                    const double x = j1 * lattice.A1.x + j2 * lattice.A2.x;
                    const double y = j1 * lattice.A1.y + j2 * lattice.A2.y;
                    const Mat g = DipoleField(x, y, 0.0, K);
                    const cplx bloch = std::exp(cplx(0, 1) * (k[0] * x + k[1] * y));
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            lattice_sum[i][j] += g[i][j] * bloch;
                }
            Mat m{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    m[i][j] = (i == j ? 1.0 : 0.0) - alpha * lattice_sum[i][j];

            for (int lmax : {1, 2}) {
                FillElmTable(elm.data(), lmax);
                CScatterMatrix target(2);
                ComputeSlabInteratomic(lmax, slab, Complex(K.real(), K.imag()), k, lattice,
                                       elm.data(), true, &target);
                const cplx kzIn = reversed ? -kz : kz;
                const Vec qIn = {k[0], k[1], kzIn};
                for (int pi = 0; pi < 2; ++pi) {
                    const Vec e = Polarization(qIn, K, pi);
                    const Vec p = Solve(m, {alpha * e[0], alpha * e[1], alpha * e[2]});
                    for (int reflected = 0; reflected < 2; ++reflected) {
                        const Vec qOut = {k[0], k[1], reflected ? -kzIn : kzIn};
                        for (int po = 0; po < 2; ++po) {
                            const Vec eOut = Polarization(qOut, K, po);
                            // The sheet radiates 2 pi i K^2 / (A kz) (I - k k / K^2) p into
                            // each side.
                            cplx expected = 0.0;
                            for (int i = 0; i < 3; ++i)
                                expected += eOut[i] * p[i];
                            expected *=
                                2.0 * constants::kPi * cplx(0, 1) * K * K / (lattice.area * kz);
                            cplx actual = C(reflected ? target.Rf[po][pi] : target.Tf[po][pi]);
                            if (!reflected && po == pi) actual -= 1.0;
                            SCOPED_TRACE("theta " + std::to_string(thetaDeg) + " lmax " +
                                         std::to_string(lmax) + (reflected ? " R " : " T ") +
                                         std::to_string(pi) + "->" + std::to_string(po));
                            const cplx sheet = 2.0 * constants::kPi * cplx(0, 1) * K * K * alpha /
                                               (lattice.area * kz);
                            EXPECT_LT(std::abs(actual - expected),
                                      c.tolerance * std::abs(expected) +
                                          c.sheetTolerance * std::abs(sheet) + 1e-14);
                            // Coupling matters here: the uncoupled sheet differs.
                            cplx single = 0.0;
                            for (int i = 0; i < 3; ++i)
                                single += eOut[i] * alpha * e[i];
                            single *=
                                2.0 * constants::kPi * cplx(0, 1) * K * K / (lattice.area * kz);
                            if (std::abs(expected) > 1e-6) {
                                EXPECT_GT(std::abs(single - expected), 1e-3 * std::abs(expected));
                            }
                        }
                    }
                }
            }
        }
    }
}

// Absorbing films absorb between nothing and everything in the interatomic
// mode, with several beams and from both sides; for weak scatterers the
// coupling inside the planes vanishes and the mode agrees with LAYER.
TEST(Interatomic, AbsorbsAndReducesToLayerForWeakScatterers) {
    for (int lmax : {1, 3}) {
        Film f(3.0, 8000.0, lmax);
        f.Plane(3.0, f.Atom(26.0, 3.5));
        f.Plane(2.0, f.Atom(0.002, 0.0003));
        f.sim.lattice.SetRadius(2.5);
        ASSERT_GT(f.sim.lattice.N, 1);
        for (double alpha : {0.3, 14.97, 60.0})
            for (bool back : {false, true}) {
                SCOPED_TRACE("lmax " + std::to_string(lmax) + " alpha " + std::to_string(alpha));
                f.Glancing(alpha, back, 15.0);
                f.Polarization('L');
                f.sim.multipleScattering = kMsInteratomic;
                f.Structure("10*(0)");
                f.Run();
                EXPECT_GT(Absorbance(f.sim), 0.0);
                EXPECT_LT(Absorbance(f.sim), 1.0);
                f.Structure("20*(1)");
                f.Run();
                const std::vector<double> coupled(f.sim.reflected.begin(), f.sim.reflected.end());
                f.sim.multipleScattering = kMsLayer;
                f.Run();
                for (int i = 0; i < f.sim.lattice.N; ++i)
                    EXPECT_NEAR(coupled[i], f.R(i), 1e-4 * f.R(i) + 1e-30) << i;
            }
    }
}

// All atom models scatter through the electric dipole alone, so the results
// do not depend on the cut-off above LMAX 1: the expansions, the outgoing
// coefficients and the lattice blocks of higher l must add nothing.
TEST(MultipoleCutOff, DipoleAtomsScatterAlikeAtEveryLmax) {
    for (int ms : {kMsLayer, kMsInteratomic}) {
        std::vector<std::vector<double>> reference;
        for (int lmax : {1, 2, 5, 7}) {
            Film f(3.0, 8000.0, lmax);
            f.sim.multipleScattering = ms;
            f.sim.lattice.SetRadius(2.5);
            f.Slab(3.0, {{f.Atom(26.0, 3.5), Vec3{0.0, 0.0, 0.0}},
                         {f.Keep(new CMagneticAtom(Complex(-10.0, -30.0), Complex(5.0, -10.0),
                                                   1.5707963267948966, 0.0)),
                          Vec3{1.0, 1.0, 0.5}}});
            f.Structure("5*(0)");
            f.Glancing(15.0, false, 10.0);
            f.Polarization('L');
            f.Run();
            std::vector<double> values(f.sim.reflected.begin(), f.sim.reflected.end());
            values.insert(values.end(), f.sim.transmitted.begin(), f.sim.transmitted.end());
            if (reference.empty()) {
                reference.push_back(values);
                continue;
            }
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], reference[0][i], 1e-9 * reference[0][i] + 1e-25)
                    << "ms " << ms << " lmax " << lmax << " value " << i;
        }
    }
}

// A dilute lattice (one iron-like atom per large cell) couples only weakly
// inside its planes, so the interatomic mode must agree closely with LAYER
// for cells from a few to many tens of Angstrom and X-ray energies, where the
// reciprocal lattice sum needs from a few to hundreds of shells (and, for
// a long narrow cell, many terms along one direction only).
TEST(Interatomic, DiluteLatticeAgreesWithLayer) {
    struct Case {
        double cell;   // Angstrom, square
        double energy; // eV
        double width;  // Angstrom, the second side (0: square)
    };
    const Case cases[] = {{5.0, 7000.0, 0.0},  {20.0, 12000.0, 0.0}, {40.0, 7000.0, 0.0},
                          {60.0, 9000.0, 0.0}, {80.0, 7000.0, 0.0},  {80.0, 20000.0, 0.0},
                          {70.0, 12000.0, 4.0}};
    for (const Case& c : cases)
        for (char polarization : {'S', 'P'}) {
            SCOPED_TRACE("cell " + std::to_string(c.cell) + " x " + std::to_string(c.width) +
                         " energy " + std::to_string(c.energy) + " polarization " + polarization);
            Film f(c.cell, c.energy, 1);
            if (c.width > 0.0) f.sim.lattice.SetLattice({c.cell, 0.0}, {0.0, c.width}, c.cell);
            f.Plane(2.0, f.Atom(26.0, 4.0));
            f.Structure("50*(0)");
            f.sim.light.SetThetaPhi(87.0, 20.0);
            f.Polarization(polarization);
            f.sim.multipleScattering = kMsLayer;
            f.Run();
            const double layer = f.R();
            f.sim.multipleScattering = kMsInteratomic;
            f.Run();
            EXPECT_NEAR(f.R() / layer, 1.0, 1e-3);
        }
}

// What a clear atom is differs between the modes.  The lattice sums of
// INTERATOMIC leave out each atom's own field, so an atom there needs the
// absorption of its own radiation, f2 = (2/3) r_e k |f|^2 (the optical
// theorem of a dipole); LAYER carries all radiation of a plane in the beams
// and takes f2 as absorption alone (tabulated f2 is photoabsorption).  With
// every propagating beam in the basis each mode conserves flux with its own
// clear atom, and with the other mode's atom it is off by that radiation,
// the one up, the other down by the same amount.
TEST(Interatomic, EachModeConservesFluxWithItsClearAtoms) {
    Film f(3.0, 8000.0);
    f.sim.lattice.SetRadius(2.0 * f.K0() + 0.5); // every propagating beam
    const double c = 2.0 / 3.0 * kRe * f.K0(), f1 = 26.0;
    double f2 = 0.0; // f2 = c (f1^2 + f2^2) by iteration
    for (int i = 0; i < 20; ++i)
        f2 = c * (f1 * f1 + f2 * f2);
    f.Plane(3.0, f.Atom(f1, f2));  // slab 0: radiation damped
    f.Plane(3.0, f.Atom(f1, 0.0)); // slab 1: real factor
    for (double alpha : {0.3, 5.0, 30.0, 70.0}) {
        double crossed[2];
        for (int ms : {kMsInteratomic, kMsLayer}) {
            const bool interatomic = ms == kMsInteratomic;
            f.sim.multipleScattering = ms;
            f.Glancing(alpha, false, 10.0);
            f.Structure(interatomic ? "10*(0)" : "10*(1)");
            f.Run();
            EXPECT_NEAR(Absorbance(f.sim), 0.0, 1e-13) << "ms " << ms << " alpha " << alpha;
            f.Structure(interatomic ? "10*(1)" : "10*(0)");
            f.Run();
            crossed[interatomic ? 0 : 1] = Absorbance(f.sim);
        }
        EXPECT_LT(crossed[0], -1e-7) << alpha;
        EXPECT_NEAR(crossed[0], -crossed[1], 0.01 * crossed[1]) << alpha;
    }
}
