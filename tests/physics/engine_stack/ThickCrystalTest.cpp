// Flux conservation of films without absorption, and a thick clear crystal
// against two-beam dynamical theory written here.
#include "FilmFixture.h"

#include "atoms/TensorAtoms.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessarin;

using namespace film;

namespace {

// A silicon-like crystal for the (004) reflection: planes a/4 apart, one atom
// per (a / sqrt 2)^2 cell (the 8 atoms of the cubic cell of side a), a clear
// factor near the forward f1 of silicon at this energy (absorption left out).
// With one beam only the spacing and the density of the planes count, so
// every plane is the same.
constexpr double kCubic = 5.431;              // Angstrom
constexpr double kSpacing = kCubic / 4.0;     // Angstrom
constexpr double kEnergy = 8047.8;            // eV
constexpr double kFactor = 14.28;             // electrons
const double kSide = kCubic / std::sqrt(2.0); // Angstrom

struct Crystal {
    Film f{kSide, kEnergy};
    Crystal() { f.Plane(kSpacing, f.Atom(kFactor, 0.0)); }

    // R and T (beam 0) of n planes at glancing angle alpha (degrees).
    std::pair<double, double> Run(long n, double alphaDeg, char polarization,
                                  bool fromBack = false) {
        f.Structure((std::to_string(n) + "*(0)").c_str());
        f.Glancing(alphaDeg, fromBack);
        f.Polarization(polarization);
        f.Run();
        return {f.R(), f.T()};
    }
};

// Two-beam dynamical theory of the symmetric Bragg case without absorption:
// with chi = -r_e lambda^2 rho f / pi (rho atoms per volume; every atom in
// phase at this reflection, so chi_h = chi_0 = chi), the crystal reflects
// totally for |eta| <= 1, eta = (dTheta sin 2 theta_B + chi) / (C |chi|),
// dTheta the deviation from the Bragg angle theta_B (lambda = 2 d sin
// theta_B), C = 1 for sigma and |cos 2 theta_B| for pi.  The plateau is
// centred at -chi / sin 2 theta_B and 2 C |chi| / sin 2 theta_B wide.
struct TwoBeam {
    double braggDeg;  // theta_B
    double centreDeg; // plateau centre
    double widthDeg;  // plateau full width
    TwoBeam(double k0, char polarization) {
        const double lambda = 2.0 * constants::kPi / k0;
        const double rho = 1.0 / (kSide * kSide * kSpacing);
        const double chi = -kRe * lambda * lambda * rho * kFactor / constants::kPi;
        const double bragg = std::asin(lambda / (2.0 * kSpacing));
        const double c = polarization == 'S' ? 1.0 : std::fabs(std::cos(2.0 * bragg));
        const double sin2 = std::sin(2.0 * bragg);
        braggDeg = bragg / constants::kDegToRad;
        centreDeg = braggDeg - chi / sin2 / constants::kDegToRad;
        widthDeg = 2.0 * c * std::fabs(chi) / sin2 / constants::kDegToRad;
    }
};

} // namespace

// At every thickness from one plane to 2^24 planes (2.3 mm), at the Bragg
// plateau, its edges and its flanks, far from it, below the critical angle
// and from the back: no flux is gained or lost.  The bounds are those a user
// can rely on: rounding in some 50 layer doublings of nearly unitary
// matrices stays far below them.
TEST(ThickCrystal, ClearCrystalConservesFluxAtEveryThickness) {
    Crystal c;
    for (char polarization : {'S', 'P'}) {
        const TwoBeam theory(c.f.K0(), polarization);
        std::vector<double> angles = {0.1, 1.0, 20.0, 60.0, 89.0};
        for (double x : {0.0, 0.3, 0.49, 0.5, 0.51, 0.7, 3.0, -0.5, -0.7, -3.0})
            angles.push_back(theory.centreDeg + x * theory.widthDeg);
        for (int power = 0; power <= 24; ++power)
            for (double alpha : angles)
                for (bool back : {false, true}) {
                    if (back && power % 4 != 0) continue;
                    const auto [r, t] = c.Run(1L << power, alpha, polarization, back);
                    SCOPED_TRACE(std::string("2^") + std::to_string(power) + " planes, alpha " +
                                 std::to_string(alpha) + " " + polarization +
                                 (back ? " back" : ""));
                    EXPECT_LE(r, 1.0 + 1e-9);
                    EXPECT_NEAR(r + t, 1.0, 1e-6);
                }
    }
}

// 2^24 planes are some 2400 extinction depths: inside the plateau the
// crystal reflects totally, and the plateau lies where two-beam theory puts
// it, as wide as it says.  The discrete planes, and for pi the change of
// cos 2 theta across the plateau, differ from the theory's plateau by terms
// of order chi (4e-5 of the width for sigma, 1.4e-4 for pi); 1e-3 leaves
// room for rounding only, not for a wrong amplitude or spacing.
TEST(ThickCrystal, DarwinPlateauOfTwoBeamTheory) {
    Crystal c;
    const long planes = 1L << 24;
    for (char polarization : {'S', 'P'}) {
        SCOPED_TRACE(polarization);
        const TwoBeam theory(c.f.K0(), polarization);
        EXPECT_NEAR(c.Run(planes, theory.centreDeg, polarization).first, 1.0, 1e-6);
        // Each edge: the last angle from the centre outward at which the
        // crystal still reflects totally (to 1e-6), by bisection.
        auto edge = [&](double direction) {
            double inside = 0.0, outside = 2.0 * theory.widthDeg;
            for (int i = 0; i < 50; ++i) {
                const double middle = 0.5 * (inside + outside);
                const double r =
                    c.Run(planes, theory.centreDeg + direction * middle, polarization).first;
                (r > 1.0 - 1e-6 ? inside : outside) = middle;
            }
            return theory.centreDeg + direction * inside;
        };
        const double low = edge(-1.0), high = edge(1.0);
        EXPECT_NEAR(high - low, theory.widthDeg, 1e-3 * theory.widthDeg);
        EXPECT_NEAR(0.5 * (high + low), theory.centreDeg, 1e-3 * theory.widthDeg);
        // The refraction shift of the centre is resolved.
        EXPECT_GT(0.5 * (high + low) - theory.braggDeg, 0.3 * theory.widthDeg);
    }
}

// The same crystal with absorption (ten times that of silicon, so that the
// 2^24 planes are a semi-infinite crystal at every angle of the curve, also
// at the edge where the standing wave has its nodes on the planes), and pi
// with silicon's own: the reflectivity across the curve is that of two-beam
// theory (C = cos 2 alpha for pi).  The planes agree with it to some 1e-8
// (terms of order chi^2); single scattering at each plane (t = 1 + s, r =
// s P) was 2e-4 to 3e-4 off.
TEST(ThickCrystal, AbsorbingCrystalFollowsTwoBeamTheory) {
    struct Case {
        double f2; // electrons
        char polarization;
    };
    for (const Case& c : {Case{3.3, 'S'}, Case{3.3, 'P'}, Case{0.33, 'P'}}) {
        Film f(kSide, kEnergy);
        const cplx factor(kFactor, -c.f2);
        f.Plane(kSpacing, f.Atom(factor.real(), c.f2));
        f.Structure("16777216*(0)");
        const double K = f.K0(), G = 2.0 * constants::kPi / kSpacing;
        const cplx chi = -4.0 * constants::kPi * kRe * factor / (K * K * f.Area() * kSpacing);
        const double bragg = std::asin(G / (2.0 * K));
        const double width = 2.0 * std::abs(chi) / std::sin(2.0 * bragg);
        const double centre = bragg - chi.real() / std::sin(2.0 * bragg);
        for (double x = -3.0; x <= 3.0; x += 0.125) {
            const double alpha = centre + x * width; // radians
            const double C = c.polarization == 'S' ? 1.0 : std::cos(2.0 * alpha);
            const double theory = TwoBeamReflectivity(alpha, K, G, chi, chi, chi, C);
            f.Glancing(alpha / constants::kDegToRad);
            f.Polarization(c.polarization);
            f.Run();
            EXPECT_NEAR(f.R(), theory, 1e-6 * theory)
                << "f2 " << c.f2 << " " << c.polarization << " at " << x << " widths";
        }
    }
}

namespace {

// Atoms without absorption: real scalar factors and magnetic atoms whose
// tensor F0 I + F1 A(m) is Hermitian (F0 real, F1 imaginary).
struct ClearFilm {
    Film f{3.0, 8000.0};
    ClearFilm() {
        CAtom* fe = f.Atom(26.0, 0.0);
        CAtom* o = f.Atom(8.0, 0.0);
        CAtom* magnet = f.Keep(new CMagneticAtom(Complex(20.0, 0.0), Complex(0.0, -4.0), 0.7, 1.2));
        // Slab 0: two planes, one of two atoms; slab 1: one plane; slab 2: a
        // magnetic plane and an oxygen plane.
        f.Slab(3.0,
               {{fe, Vec3{0.0, 0.0, -0.6}}, {o, Vec3{1.5, 1.5, 0.5}}, {fe, Vec3{1.5, 0.0, -0.6}}});
        f.Slab(2.0, {{o, Vec3{0.3, 0.2, 0.0}}});
        f.Slab(2.5, {{magnet, Vec3{0.0, 0.0, 0.4}}, {o, Vec3{1.0, 2.0, -0.4}}});
    }
    double Flux() const {
        double sum = 0.0;
        for (int i = 0; i < f.sim.lattice.N; ++i)
            sum += f.R(i) + f.T(i);
        return sum;
    }
};

} // namespace

// Every beam set (one beam; several, some evanescent), both polarizations and
// circular light, both sides, with scalar and magnetic atoms in slabs of
// several planes: the outgoing flux of all beams equals the incident flux.
TEST(ClearFilms, ConserveFluxInEveryBeamSet) {
    ClearFilm c;
    for (double radius : {0.0, 2.5, 4.5}) {
        if (radius > 0.0) c.f.sim.lattice.SetRadius(radius);
        for (const char* text : {"0", "2", "20*(0,1,2)", "7*(2,1),300*(0)"})
            for (double alpha : {0.2, 3.0, 24.0, 65.0})
                for (bool back : {false, true})
                    for (char polarization : {'S', 'P', 'L'}) {
                        c.f.Structure(text);
                        c.f.Glancing(alpha, back, 17.0);
                        c.f.Polarization(polarization);
                        c.f.Run();
                        SCOPED_TRACE(std::string(text) + " radius " + std::to_string(radius) +
                                     " alpha " + std::to_string(alpha) + (back ? " back " : " ") +
                                     polarization + " beams " + std::to_string(c.f.sim.lattice.N));
                        EXPECT_NEAR(c.Flux(), 1.0, 1e-12);
                    }
    }
}

// Inside a slab the planes scatter each other as separate slabs do: a slab
// with atoms at two heights (listed out of order) equals the two slabs of
// one plane each, stacked in the order the light meets them, in every
// matrix and beam, evanescent beams included.
TEST(ClearFilms, SlabOfPlanesEqualsItsPlanesAsSlabs) {
    Film f(3.0, 8000.0);
    f.sim.lattice.SetRadius(4.5);
    CAtom* fe = f.Atom(26.0, 3.5);
    CAtom* magnet = f.Keep(new CMagneticAtom(Complex(-10.0, -30.0), Complex(5.0, -10.0), 0.7, 1.2));
    // Slab 0 spans -2 ... 2 with planes at -1 and +1; slabs 1 (-2 ... 0) and
    // 2 (0 ... 2) hold one of them each at their centres.
    f.Slab(4.0,
           {{magnet, Vec3{1.0, 0.5, 1.0}}, {fe, Vec3{0.0, 0.0, -1.0}}, {fe, Vec3{1.5, 1.2, -1.0}}});
    f.Slab(2.0, {{fe, Vec3{0.0, 0.0, 0.0}}, {fe, Vec3{1.5, 1.2, 0.0}}});
    f.Slab(2.0, {{magnet, Vec3{1.0, 0.5, 0.0}}});
    for (double alpha : {0.5, 30.0})
        for (bool back : {false, true}) {
            f.Glancing(alpha, back, 25.0);
            f.Structure("0");
            const auto whole = f.Run();
            f.Structure(back ? "2,1" : "1,2");
            const auto parts = f.Run();
            double largest = 0.0;
            const ComplexMatrix a[4] = {whole->Tf, whole->Rf, whole->Rb, whole->Tb};
            const ComplexMatrix b[4] = {parts->Tf, parts->Rf, parts->Rb, parts->Tb};
            for (int m = 0; m < 4; ++m)
                for (int i = 0; i < whole->N; ++i)
                    for (int j = 0; j < whole->N; ++j)
                        largest = std::max(largest, std::abs(C(a[m][i][j])));
            for (int m = 0; m < 4; ++m)
                for (int i = 0; i < whole->N; ++i)
                    for (int j = 0; j < whole->N; ++j)
                        EXPECT_LT(std::abs(C(a[m][i][j]) - C(b[m][i][j])), 1e-12 * largest)
                            << "alpha " << alpha << (back ? " back" : "") << " matrix " << m
                            << " element " << i << "," << j;
        }
}
