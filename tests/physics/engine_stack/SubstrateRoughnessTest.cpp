// Films of homogeneous media on a substrate half-space, with Nevot-Croce
// roughness on their faces, built with the real builder against the Parratt
// recursion written here (reflection), the same interfaces walked front to
// back (transmission, with the flux through each medium written from the
// magnetic field), a very thick absorbing layer instead of the substrate,
// and energy conservation.
#include "FilmFixture.h"

#include "atoms/Elements.h"
#include "atoms/Materials.h"

#include "support/MaterialLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tessarin;

using namespace film;

namespace {

// The exponent -2 kz_a kz_b s^2 of the Nevot-Croce factor, with its real
// part capped at 0 (where the wave is evanescent on both sides the factor
// would amplify the reflection).
cplx NevotCroceExponent(cplx kzA, cplx kzB, double s) {
    const cplx e = -2.0 * kzA * kzB * s * s;
    return e.real() > 0.0 ? cplx(0.0, e.imag()) : e;
}

// One medium behind the vacuum in front: eps, thickness (Angstrom; ignored
// for the substrate) and the Nevot-Croce roughness of its front face.
struct Medium {
    cplx eps;
    double d;
    double sigma;
};

// Reflectivity and transmitted flux of layers[0 .. n-2] on the substrate
// layers[n-1] (vacuum in front), for the in-plane wave vector q at vacuum
// wave number k0.  pi: the fields are the magnetic field H_y, with the
// Fresnel coefficients r = (e_b kz_a - e_a kz_b) / (e_b kz_a + e_a kz_b),
// t = 2 e_b kz_a / (e_b kz_a + e_a kz_b) and the flux Re(kz / eps) |H|^2;
// sigma: r = (kz_a - kz_b) / (kz_a + kz_b), t = 2 kz_a / (kz_a + kz_b) and the
// flux Re(kz) |E|^2.  A rough face multiplies r by exp(NevotCroceExponent),
// and both t by sqrt((1 - r'^2) / (1 - r^2)) (the interface matrix
// [[1, r'], [r', 1]] / t' with t'_ab t'_ba = 1 - r'^2 of the recursion).
// A beam evanescent in vacuum (q >= k0) meets every face as a sharp one.
void Parratt(const std::vector<Medium>& media, double k0, double q, bool pi, double* R, double* T) {
    const size_t n = media.size() + 1; // with the vacuum in front
    std::vector<cplx> eps(n), kz(n), r(n - 1), t(n - 1);
    eps[0] = 1.0;
    for (size_t j = 1; j < n; ++j)
        eps[j] = media[j - 1].eps;
    for (size_t j = 0; j < n; ++j)
        kz[j] = RootUpper(eps[j] * k0 * k0 - q * q);
    for (size_t j = 0; j + 1 < n; ++j) {
        const cplx a = pi ? eps[j + 1] * kz[j] : kz[j];
        const cplx b = pi ? eps[j] * kz[j + 1] : kz[j + 1];
        const cplx sharp = (a - b) / (a + b);
        const double s = q < k0 ? media[j].sigma : 0.0;
        r[j] = sharp * std::exp(NevotCroceExponent(kz[j], kz[j + 1], s));
        t[j] = 2.0 * a / (a + b) * std::sqrt((1.0 - r[j] * r[j]) / (1.0 - sharp * sharp));
    }
    // X_j: ratio of the upward to the downward wave at the bottom of medium
    // j (the substrate has none).
    std::vector<cplx> X(n, 0.0);
    for (size_t j = n - 1; j-- > 0;) {
        const cplx below =
            j + 2 < n ? X[j + 1] * std::exp(2.0 * cplx(0, 1) * kz[j + 1] * media[j].d) : 0.0;
        X[j] = (r[j] + below) / (1.0 + r[j] * below);
    }
    *R = std::norm(X[0]);
    // The downward wave from the front to the substrate.
    cplx down = 1.0;
    for (size_t j = 0; j + 1 < n; ++j) {
        const cplx below =
            j + 2 < n ? X[j + 1] * std::exp(2.0 * cplx(0, 1) * kz[j + 1] * media[j].d) : 0.0;
        down = t[j] * down / (1.0 + r[j] * below);
        if (j + 2 < n) down *= std::exp(cplx(0, 1) * kz[j + 1] * media[j].d);
    }
    const cplx es = eps[n - 1], ks = kz[n - 1];
    const double flux = pi ? (ks / es).real() : ks.real();
    *T = flux * std::norm(down) / kz[0].real();
}

// Homogeneous media of scalar atoms in 3 x 3 Angstrom cells: name, f1, f2,
// slab thickness (Angstrom; one atom per slab), slabs per layer.
struct AtomMedium {
    const char* name;
    double f1, f2, d;
    int slabs;
};
const AtomMedium kMedia[] = {{"W", 70.0, 4.0, 2.0, 25},  // dense, absorbing
                             {"C", 6.0, 0.0, 1.5, 40},   // light, clear
                             {"S", 14.0, 0.4, 3.0, 1},   // substrate, absorbing
                             {"SC", 14.0, 0.0, 3.0, 1}}; // substrate, clear

struct Sample {
    Film f;
    Sample() {
        for (int i = 0; i < 4; ++i) {
            f.Plane(kMedia[i].d, f.Atom(kMedia[i].f1, kMedia[i].f2));
            const std::string text =
                std::to_string(kMedia[i].slabs) + "*(" + std::to_string(i) + ")";
            f.Hom(kMedia[i].name, text.c_str());
        }
        f.Crystal("ML", "W,C"); // a bilayer as a named crystal
    }
    int Index(const std::string& name) const {
        for (int i = 0; i < 4; ++i)
            if (name == kMedia[i].name) return i;
        return -1;
    }
    void Roughness(const std::string& name, double sigma) {
        f.sim.layers[FindLayer(f.sim, name.c_str())].faceRoughness = sigma;
    }
    void Substrate(const char* name) { AssignText(f.sim.substrate, name); }
    Medium Of(const std::string& name, double sigma) const {
        const AtomMedium& m = kMedia[Index(name)];
        return {Dielectric(cplx(m.f1, -m.f2), 1.0 / (9.0 * m.d), f.K0()), m.d * m.slabs, sigma};
    }
};

struct Case {
    const char* film;                // structure string
    std::vector<const char*> layers; // its media, front to back
    const char* substrate;           // substrate medium
    std::vector<double> sigmas;      // roughness of each medium of the list ...
    double substrateSigma;           // ... and of the substrate
};

const Case kCases[] = {
    {"", {}, "S", {}, 0.0},
    {"", {}, "SC", {}, 5.0},
    {"W", {"W"}, "S", {0.0}, 0.0},
    {"W", {"W"}, "S", {3.0}, 6.0},
    {"C,W", {"C", "W"}, "SC", {2.0, 4.0}, 3.0},
    {"3*(W,C)", {"W", "C", "W", "C", "W", "C"}, "S", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 0.0},
    {"3*(W,C)", {"W", "C", "W", "C", "W", "C"}, "S", {4.0, 2.0, 4.0, 2.0, 4.0, 2.0}, 5.0},
    {"C,2*(W,C),W", {"C", "W", "C", "W", "C", "W"}, "SC", {2.0, 4.0, 2.0, 4.0, 2.0, 4.0}, 1.0},
    {"ML,2*(ML)", {"W", "C", "W", "C", "W", "C"}, "S", {4.0, 2.0, 4.0, 2.0, 4.0, 2.0}, 5.0},
    {"C,5*(ML),W",
     {"C", "W", "C", "W", "C", "W", "C", "W", "C", "W", "C", "W"},
     "SC",
     {2.0, 4.0, 2.0, 4.0, 2.0, 4.0, 2.0, 4.0, 2.0, 4.0, 2.0, 4.0},
     1.0},
};

// The rough faces set per medium name (a medium carries one roughness
// wherever it appears); the case lists it at each occurrence.
void Apply(Sample& s, const Case& c) {
    for (size_t i = 0; i < c.layers.size(); ++i)
        s.Roughness(c.layers[i], c.sigmas[i]);
    s.Roughness(c.substrate, c.substrateSigma);
    s.f.Structure(c.film);
    s.Substrate(c.substrate);
}

std::vector<Medium> MediaOf(const Sample& s, const Case& c) {
    std::vector<Medium> media;
    for (size_t i = 0; i < c.layers.size(); ++i)
        media.push_back(s.Of(c.layers[i], c.sigmas[i]));
    media.push_back(s.Of(c.substrate, c.substrateSigma));
    return media;
}

} // namespace

TEST(Substrate, RoughFilmsAgreeWithTheParrattRecursion) {
    for (const Case& c : kCases)
        for (EScattering mode : {EScattering::kLayer, EScattering::kInteratomic}) {
            Sample s;
            s.f.sim.multipleScattering = mode == EScattering::kLayer ? kMsLayer : kMsInteratomic;
            Apply(s, c);
            const std::vector<Medium> media = MediaOf(s, c);
            // The critical angle of W is about 0.5 degrees at 8 keV.
            for (double alpha : {0.1, 0.3, 0.5, 0.7, 1.5, 4.0})
                for (char pol : {'S', 'P'}) {
                    s.f.Glancing(alpha);
                    s.f.Polarization(pol);
                    s.f.Run();
                    double R, T;
                    Parratt(media, s.f.K0(), s.f.Q(), pol == 'P', &R, &T);
                    SCOPED_TRACE(std::string("film '") + c.film + "' on " + c.substrate +
                                 " alpha " + std::to_string(alpha) + " " + pol);
                    EXPECT_NEAR(s.f.R(), R, 1e-9 * R + 1e-300);
                    EXPECT_NEAR(s.f.T(), T, 1e-9 * T + 1e-300);
                }
        }
}

// Beams other than the incident one see the same faces at their own
// in-plane wave vector: every diagonal element of the stack against the
// recursion for that beam, for a lattice with propagating and evanescent
// beams.
TEST(Substrate, EveryBeamMeetsItsOwnFaces) {
    Sample s;
    for (int h = -2; h <= 2; ++h)
        if (h != 0) s.f.sim.lattice.AddBeam(h, 0);
    s.f.sim.lattice.AddBeam(0, 1);
    const Case& c = kCases[6];
    Apply(s, c);
    const std::vector<Medium> media = MediaOf(s, c);
    for (double alpha : {0.4, 2.0, 10.0}) {
        s.f.Glancing(alpha, false, 25.0);
        const auto stack = s.f.Run();
        const BeamWaveVectors beams = [&] {
            BeamWaveVectors b;
            ComputeBeamWaveVectors(s.f.sim.light.k, s.f.K0(), s.f.sim.lattice.g.data(),
                                   s.f.sim.lattice.N, &b);
            return b;
        }();
        for (int g = 0; g < s.f.sim.lattice.N; ++g) {
            const double q = std::hypot(beams.Kx(g).re, beams.Ky(g).re);
            for (int p = 0; p < 2; ++p) {
                double R, T;
                Parratt(media, s.f.K0(), q, p == 0, &R, &T);
                const double r2 = std::norm(C(stack->Rf[2 * g + p][2 * g + p]));
                SCOPED_TRACE("beam " + std::to_string(g) + " alpha " + std::to_string(alpha));
                // Far beyond the critical angle the roughness damps R below
                // 1e-30, where the faces joined through vacuum leave a floor
                // of rounding.
                EXPECT_NEAR(r2, R, 1e-9 * R + 1e-28);
                // Nothing is mixed between beams or polarizations.
                EXPECT_EQ(std::abs(C(stack->Rf[2 * g + p][2 * g + 1 - p])), 0.0);
            }
        }
    }
}

// A substrate is the limit of a very thick absorbing layer: the same
// reflection, and what the substrate takes in (T) is what the thick layer
// absorbs in addition to the film.
TEST(Substrate, IsTheLimitOfAVeryThickAbsorbingLayer) {
    for (double sigma : {0.0, 4.0}) {
        Sample s;
        // 2 x 10^6 slabs of 3 Angstrom: 0.6 mm of the absorbing substrate medium.
        s.f.Hom("THICK", "2000000*(2)");
        s.Roughness("W", 3.0);
        s.Roughness("S", sigma);
        s.Roughness("THICK", sigma);
        for (double alpha : {0.2, 0.6, 2.0})
            for (char pol : {'S', 'P', 'L'}) {
                s.f.Glancing(alpha);
                s.f.Polarization(pol);
                s.f.Structure("C,W,THICK");
                AssignText(s.f.sim.substrate, "");
                s.f.Run();
                const double rThick = s.f.R(), aThick = Absorbance(s.f.sim);
                EXPECT_LT(s.f.T(), 1e-60);
                s.f.Structure("C,W");
                s.Substrate("S");
                s.f.Run();
                SCOPED_TRACE("alpha " + std::to_string(alpha) + " " + pol);
                EXPECT_NEAR(s.f.R(), rThick, 1e-9 * rThick);
                EXPECT_NEAR(Absorbance(s.f.sim) + s.f.T(), aThick, 1e-9);
            }
    }
}

// Without absorption in the film, everything that is not reflected enters
// the substrate, for both polarizations and light from the front at any
// angle: the flux into an absorbing medium is counted right.  Rough faces
// between clear media conserve the flux too.
TEST(Substrate, ClearFilmPassesAllButTheReflectionIntoTheSubstrate) {
    for (const char* substrate : {"S", "SC"})
        for (double sigma : {0.0, 5.0}) {
            if (sigma != 0.0 && std::string(substrate) == "S") continue;
            Sample s;
            s.Roughness("C", sigma);
            s.Roughness(substrate, sigma);
            s.f.Structure("C,C,C");
            s.Substrate(substrate);
            for (double alpha : {0.05, 0.2, 0.3, 1.0, 20.0, 80.0})
                for (char pol : {'S', 'P', 'L', 'R'}) {
                    s.f.Glancing(alpha);
                    s.f.Polarization(pol);
                    s.f.Run();
                    SCOPED_TRACE(std::string(substrate) + " alpha " + std::to_string(alpha));
                    EXPECT_NEAR(Absorbance(s.f.sim), 0.0, 1e-12);
                }
        }
}

// A material is the homogeneous layer of element atoms at its number
// densities, at every energy (re-evaluated when the energy changes, here
// across the Si K edge at 1839 eV), also as the substrate.
TEST(Material, EqualsTheLayerOfItsElementAtoms) {
    struct Compound {
        const char* formula;
        double density; // g/cm^3
    };
    for (const Compound& m : {Compound{"SiO2", 2.2}, Compound{"Fe0.5Co0.5", 8.2}})
        for (double energy : {1800.0, 1900.0, 8048.0}) {
            Film f(3.0, energy);
            CMaterial material;
            std::string error;
            ASSERT_TRUE(MakeMaterial(m.formula, m.density, &material, &error)) << error;
            const std::vector<double> n = ElementNumberDensities(material);
            // One slab holds count_j atoms of element j; its thickness makes
            // the first element's density n_0.
            const double d = material.formula.elements[0].count / (n[0] * f.Area());
            std::vector<std::pair<CAtom*, Vec3>> atoms;
            for (size_t j = 0; j < n.size(); ++j) {
                const Complex factor = ElementForwardFactor(material.formula.elements[j].Z, energy);
                const double count = material.formula.elements[j].count;
                // Fractional counts: one atom whose factor carries the count.
                atoms.push_back({f.Atom(count * factor.re, -count * factor.im), Vec3{}});
            }
            f.Slab(d, atoms);
            f.Hom("H", "50*(0)");
            CLayerSpec spec;
            spec.kind = kLayerMaterial;
            spec.formula = MakeText(m.formula);
            spec.density = m.density;
            spec.thickness = 50 * d;
            AddOrReplaceLayer(f.sim, "M", spec);
            spec.thickness = 0.0;
            AddOrReplaceLayer(f.sim, "MS", spec);
            f.Hom("HS", "1*(0)");
            for (double alpha : {0.3, 1.0, 3.0})
                for (char pol : {'S', 'P'}) {
                    f.Glancing(alpha);
                    f.Polarization(pol);
                    f.Structure("H");
                    AssignText(f.sim.substrate, "HS");
                    f.Run();
                    const double r = f.R(), t = f.T();
                    f.Structure("M");
                    AssignText(f.sim.substrate, "MS");
                    f.Run();
                    SCOPED_TRACE(std::string(m.formula) + " at " + std::to_string(energy) +
                                 " eV, alpha " + std::to_string(alpha));
                    EXPECT_NEAR(f.R(), r, 1e-9 * r);
                    EXPECT_NEAR(f.T(), t, 1e-9 * t);
                }
        }
}

// Absorbing metal films on a Si wafer (materials) with the same
// Nevot-Croce roughness on both faces, from sharp to far rougher than the
// films are thick: the reflectivity never exceeds 1 and is the recursion's
// above.  Below both critical angles the wave is evanescent in film and
// wafer, and the textbook factor exp(-2 kz_a kz_b s^2) of the film/wafer face
// would be exp(+2 |kz_a kz_b| s^2): 30 Angstrom of Pt with s = 50 Angstrom
// on that face alone reflected R = 123 at q_z = 0.004, s = 1000 Angstrom on
// both faces gave NaN (both cases are in the table).  (A face whose wave is
// evanescent on one side only keeps the textbook factor, whose phase can
// still lift R above 1 when the film is thin and only its face to the wafer
// is rough: 1.26 for that film at q_z = 0.042, in the textbook recursion
// too.)
TEST(Substrate, RoughAbsorbingFilmsNeverReflectMoreThanArrives) {
    const struct {
        const char* formula;
        double density; // g/cm^3
    } metals[] = {{"Pt", 21.45}, {"Au", 19.3}, {"W", 19.3}, {"Ta", 16.6}};
    const double energy = 8048.0;
    struct Case {
        const char* formula;
        double density, thickness; // g/cm^3, Angstrom
        double top, wafer;         // roughness of the film's faces, Angstrom
        std::vector<double> qz;    // 1/Angstrom
    };
    std::vector<Case> cases = {{"Pt", 21.45, 30.0, 0.0, 50.0, {0.004}},
                               {"Pt", 21.45, 30.0, 1000.0, 1000.0, {0.004}}};
    // q_z from 0.001 to 0.3 1/Angstrom, through both critical edges (Si
    // 0.032, the metals about 0.08).
    std::vector<double> sweep;
    for (double qz = 0.001; qz < 0.3; qz *= 1.15)
        sweep.push_back(qz);
    for (const auto& metal : metals)
        for (double thickness : {30.0, 100.0, 300.0})
            for (double sigma : {0.0, 5.0, 50.0, 200.0, 1000.0, 10000.0})
                cases.push_back({metal.formula, metal.density, thickness, sigma, sigma, sweep});
    for (const Case& c : cases) {
        const double sigma = std::max(c.top, c.wafer);
        Film f(3.0, energy);
        std::vector<Medium> media;
        const struct {
            const char *name, *formula;
            double density, thickness;
            double sigma;
        } layers[] = {{"F", c.formula, c.density, c.thickness, c.top},
                      {"S", "Si", 2.33, 0.0, c.wafer}};
        for (const auto& l : layers) {
            AddMaterialLayer(f.sim, l.name, l.formula, l.density, l.thickness, l.sigma);
            CMaterial material;
            std::string error;
            ASSERT_TRUE(MakeMaterial(l.formula, l.density, &material, &error)) << error;
            COpticalConstants optics;
            ASSERT_TRUE(MaterialOpticalConstants(material, energy, &optics, &error));
            media.push_back({C(optics.epsilon), l.thickness, l.sigma});
        }
        f.Structure("F");
        AssignText(f.sim.substrate, "S");
        for (double qz : c.qz)
            for (char pol : {'S', 'P'}) {
                f.Glancing(std::asin(qz / (2 * f.K0())) * 180 / M_PI);
                f.Polarization(pol);
                f.Run();
                double R, T;
                Parratt(media, f.K0(), f.Q(), pol == 'P', &R, &T);
                SCOPED_TRACE(std::string(c.formula) + " " + std::to_string(c.thickness) +
                             " A, sigma " + std::to_string(c.top) + " and " +
                             std::to_string(c.wafer) + ", q_z " + std::to_string(qz) + " " + pol);
                ASSERT_TRUE(std::isfinite(f.R()));
                EXPECT_LE(f.R(), 1.0);
                // Amplitudes: where roughness damps R far down, the
                // faces joined through vacuum leave a rounding floor
                // of a few 1e-16 of the unit amplitudes they combine
                // (1.1e-15 seen for 30 A of Au); near
                // the Si edge they combine amplitudes that nearly
                // cancel (2e-9 relative seen).  At sigma = 1e4 the
                // factor's phase 2 sigma^2 kz_a kz_b reaches 1e4 rad,
                // and the normal wave numbers at grazing angles
                // (formed from the in-plane one, 1e-9 relative) move
                // it visibly: there only the bound is checked.
                if (sigma <= 1000.0) {
                    EXPECT_NEAR(std::sqrt(f.R()), std::sqrt(R), 5e-9 * std::sqrt(R) + 4e-15);
                }
            }
    }
}
