#include "results/DepthProfile.h"

#include "atoms/IsotropicAtoms.h"
#include "atoms/Materials.h"
#include "base/Constants.h"
#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

// A profile of faces at z with the media behind them and their roughness.
CDepthProfile Profile(std::vector<double> z, std::vector<Complex> behind,
                      std::vector<double> sigma) {
    CDepthProfile p;
    p.faces = std::move(z);
    p.behind = std::move(behind);
    p.sigma = std::move(sigma);
    for (double s : p.sigma)
        p.maxSigma = std::max(p.maxSigma, s);
    p.thickness = p.faces.back();
    return p;
}

// The error-function profile written out: every face a step
// (eps_k - eps_{k-1}) (1 + erf((z - z_k) / (sigma_k sqrt 2))) / 2, a sharp
// one the step 0, 1/2, 1.
Complex ErfProfile(const CDepthProfile& p, double z) {
    Complex eps(1.0), before(1.0);
    for (size_t k = 0; k < p.faces.size(); ++k) {
        const double u = z - p.faces[k];
        const double phi = p.sigma[k] > 0.0
                               ? 0.5 * (1.0 + std::erf(u / (p.sigma[k] * std::sqrt(2.0))))
                               : (u > 0.0 ? 1.0 : (u < 0.0 ? 0.0 : 0.5));
        eps += (p.behind[k] - before) * phi;
        before = p.behind[k];
    }
    return eps;
}

void ExpectNear(Complex a, Complex b, double tolerance) {
    EXPECT_NEAR(a.re, b.re, tolerance);
    EXPECT_NEAR(a.im, b.im, tolerance);
}

const Complex kA(1.0 - 2e-5, 4e-6), kB(1.0 - 4e-5, 1e-6), kC(1.0 - 1e-5, 2e-7);

// Sharp faces: the medium of each range, the mean of the two sides on a
// face, the two half-steps of a piece of no thickness.
TEST(DepthProfile, SharpFacesAreSteps) {
    const CDepthProfile p = Profile({0, 10, 10, 30}, {kA, kB, kC, Complex(1.0)}, {0, 0, 0, 0});
    const struct {
        double z;
        Complex eps;
    } cases[] = {
        {-5, Complex(1.0)},
        {0, 0.5 * (Complex(1.0) + kA)},
        {3, kA},
        {9.999999, kA},
        {10, 0.5 * (kA + kC)}, // B takes no depth: half of each step A -> B ->
                               // C
        {20, kC},
        {30, 0.5 * kC + Complex(0.5)},
        {1e9, Complex(1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        // Numbers near 1 (spacing 1.1e-16), sums of a few steps: a few units.
        ExpectNear(p.Epsilon(c.z), c.eps, 4e-16);
    }
}

// Rough faces against the error functions written out, near and far from
// the faces, with overlapping steps; and sigma -> 0 gives the sharp steps.
TEST(DepthProfile, RoughFacesAreErrorFunctions) {
    const CDepthProfile p = Profile({0, 12, 20}, {kA, kB, kC}, {4, 3, 5});
    for (double z = -80; z <= 100; z += 0.37) {
        SCOPED_TRACE(z);
        // Steps of 3e-5 through erf and erfc: rounding of a few 1e-16 each.
        ExpectNear(p.Epsilon(z), ErfProfile(p, z), 1e-15);
    }
    for (double sigma : {1e-3, 1e-6, 1e-9}) {
        const CDepthProfile rough = Profile({0, 12, 20}, {kA, kB, kC}, {sigma, sigma, sigma});
        const CDepthProfile sharp = Profile({0, 12, 20}, {kA, kB, kC}, {0, 0, 0});
        // 0.05 Angstrom from a face is 50 sigma or more: the steps are whole.
        for (double z : {-1.0, -0.05, 0.05, 6.0, 11.95, 12.05, 19.95, 20.05, 40.0})
            ExpectNear(rough.Epsilon(z), sharp.Epsilon(z), 1e-18);
        // On a face each step is half made.
        ExpectNear(rough.Epsilon(12), sharp.Epsilon(12), 1e-18);
    }
}

// A multilayer of many faces: the window of 10 sigma around z gives what the
// sum over every face gives.
TEST(DepthProfile, ManyFacesAsTheFullSum) {
    std::vector<double> z, sigma;
    std::vector<Complex> behind;
    for (int k = 0; k < 400; ++k) {
        z.push_back(7.5 * k);
        behind.push_back(k % 2 ? kB : kA);
        sigma.push_back(0.5 + (k % 7));
    }
    z.push_back(3000.0);
    behind.push_back(kC);
    sigma.push_back(2.0);
    const CDepthProfile p = Profile(z, behind, sigma);
    for (double depth = -50; depth < 3100; depth += 3.3) {
        SCOPED_TRACE(depth);
        // Up to 400 steps of 2e-5 summed in another order: 1e-14.
        ExpectNear(p.Epsilon(depth), ErfProfile(p, depth), 1e-14);
    }
}

// delta, beta and the electron density 2 pi delta / (r_e lambda^2).
TEST(DepthProfile, OpticalConstantsAndElectronDensity) {
    const double energy = 8048.0;
    const double lambda = constants::kHcEvAngstrom / energy;
    const double k0 = 2.0 * constants::kPi / lambda;
    double delta, beta, rho;
    ProfileValues(Complex(1.0 - 2 * 7.6e-6, 2 * 1.75e-7), k0, &delta, &beta, &rho);
    // eps holds 1 - 2 delta to the spacing of numbers near 1, 1.1e-16: delta
    // to about 6e-17, a relative 1e-11 of this delta.
    EXPECT_NEAR(delta, 7.6e-6, 1e-16);
    EXPECT_NEAR(beta, 1.75e-7, 1e-20);
    EXPECT_NEAR(rho, 2 * constants::kPi * 7.6e-6 / (2.8179403267e-5 * lambda * lambda),
                3e-11 * rho);
    ProfileValues(Complex(1.0), k0, &delta, &beta, &rho);
    EXPECT_EQ(delta, 0.0);
    EXPECT_EQ(rho, 0.0);
}

// A film of every kind of piece, built from the script state.
struct ProfileFilm {
    CSimulation sim;
    CScatteringFactorAtom heavy{Complex(26.0, -3.5)};
    CScatteringFactorAtom light{Complex(8.0, -0.1)};

    ProfileFilm() {
        sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
        sim.light.SetEnergy(8048.0);
        AddSlabs(sim, 3, 2.0);
        sim.slabs[2].thickness = 0.0; // a slab of no thickness takes no depth
        AddAtomToSlab(sim.slabs[0], &heavy, Vec3{0.0, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[1], &light, Vec3{1.5, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[2], &heavy, Vec3{0.0, 0.0, 0.0});
        Add("C", kLayerCrystal, "0,2*(1),2");
        Add("H0", kLayerHomogeneous, "0");
        Add("H1", kLayerHomogeneous, "1");
        CLayerSpec pt;
        pt.kind = kLayerMaterial;
        pt.formula = MakeText("Pt");
        pt.density = 21.45;
        pt.thickness = 50.0;
        pt.faceRoughness = 4.0;
        AddOrReplaceLayer(sim, "Pt", pt);
        CLayerSpec si = pt;
        si.formula = MakeText("Si");
        si.density = 2.33;
        si.faceRoughness = 3.0;
        AddOrReplaceLayer(sim, "Si", si);
        CLayerSpec interface;
        interface.kind = kLayerInterface;
        interface.structure = MakeText("0");
        interface.bottomStructure = MakeText("1");
        interface.thickness = 6.0;
        interface.slices = 3;
        interface.roughness = 2.0;
        AddOrReplaceLayer(sim, "I", interface);
    }
    void Add(const char* name, int kind, const char* text) {
        CLayerSpec spec;
        spec.kind = kind;
        spec.structure = MakeText(text);
        AddOrReplaceLayer(sim, name, spec);
    }
    Complex Medium(const char* name) {
        const CModel model = FreezeModel(sim);
        for (const CModelLayer& layer : model.layers)
            if (layer.name == name) {
                Complex eps;
                double thickness;
                EXPECT_TRUE(LayerMedium(model, sim.light, layer, &eps, &thickness));
                return eps;
            }
        ADD_FAILURE() << name;
        return Complex(1.0);
    }
};

// Faces, media and roughness of the flattened film: slabs as the
// homogeneous layer of each alone, crystals and groups in place, the
// interface's slices, materials with their roughness, the substrate.
TEST(DepthProfile, FlattensTheFilm) {
    ProfileFilm film;
    AssignText(film.sim.structure, "Pt,C,2*(0),I,H1");
    AssignText(film.sim.substrate, "Si");
    const CModel model = FreezeModel(film.sim);
    CDepthProfile p;
    ASSERT_TRUE(BuildDepthProfile(model, film.sim.light, &p));
    const Complex pt = film.Medium("Pt"), si = film.Medium("Si");
    const Complex s0 = film.Medium("H0"), s1 = film.Medium("H1");
    // The interface: slices at -2, 0, 2 Angstrom from its middle, from the
    // top (slab 0) towards the bottom (slab 1), profile width 2.
    auto graded = [&](double z) {
        return s0 + 0.5 * (1.0 + std::erf(z / (2.0 * std::sqrt(2.0)))) * (s1 - s0);
    };
    const struct {
        double z;
        Complex eps;
        double sigma;
    } faces[] = {
        {0, pt, 4},         {50, s0, 0}, {52, s1, 0},         {54, s1, 0},
        {56, s0, 0},        {58, s0, 0}, {60, graded(-2), 0}, {62, graded(0), 0},
        {64, graded(2), 0}, {66, s1, 0}, {68, si, 3},
    };
    ASSERT_EQ(p.faces.size(), std::size(faces));
    for (size_t k = 0; k < p.faces.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p.faces[k], faces[k].z);
        ExpectNear(p.behind[k], faces[k].eps, 1e-15); // the same sums, maybe in another order
        EXPECT_EQ(p.sigma[k], faces[k].sigma);
    }
    EXPECT_EQ(p.thickness, 68.0);
    EXPECT_EQ(p.maxSigma, 4.0);
    // The averages are media of atoms: they scatter, the heavy atom more.
    EXPECT_LT(s1.re, 1.0 - 1e-6);
    EXPECT_LT(s0.re, s1.re);
}

// What cannot be drawn: the message of a calculation on standard error.
TEST(DepthProfile, RefusesFilmsItCannotDraw) {
    const struct {
        const char* structure;
        const char* substrate;
        const char* message;
    } cases[] = {
        {"Missing", "", "Error: Variable Missing not found\n"},
        {"Pt", "C", "Error: Substrate C is not a homogeneous layer\n"},
        {"Loop", "", "Error: Variable Loop contains itself\n"},
        {"1000*(1000*(2*(0)))", "", "Error: Depth profile of more than 1000000 pieces\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.structure);
        ProfileFilm film;
        film.Add("Loop", kLayerCrystal, "0,Loop");
        AssignText(film.sim.structure, c.structure);
        AssignText(film.sim.substrate, c.substrate);
        const CModel model = FreezeModel(film.sim);
        CDepthProfile p;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(BuildDepthProfile(model, film.sim.light, &p));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
}

} // namespace
