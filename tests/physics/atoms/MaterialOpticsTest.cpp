// Dielectric constants of materials from formula and density, against the
// standard tables' values of every element and of compounds, an independent
// sum over the built-in element data written here, the factors an element
// atom gets, and textbook values.
#include "OpticalReference.h"

#include "atoms/Elements.h"
#include "atoms/Materials.h"

#include "support/TabulatedFactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

using namespace tessarin;

namespace {

using cd = std::complex<double>;

using tabulated::kHc;
using tabulated::kNA;
using tabulated::kRe;

// eps = 1 - r_e lambda^2 / pi sum_j n_j f_j with n_j from the mass density.
cd IndependentEpsilon(const std::vector<std::pair<const char*, double>>& composition,
                      double density, double E) {
    double molarMass = 0;
    for (const auto& part : composition)
        molarMass += part.second * ElementMolarMass[FindElement(part.first)->Z - 1];
    const double unitsPerA3 = density / molarMass * kNA * 1e-24;
    cd sum = 0;
    for (const auto& part : composition) {
        const auto f = tabulated::ForwardFactors(FindElement(part.first)->Z, E);
        sum += unitsPerA3 * part.second * cd(f.first, -f.second);
    }
    const double lambda = kHc / E;
    return 1.0 - kRe * lambda * lambda / M_PI * sum;
}

COpticalConstants Optics(const char* formula, double density, double energy) {
    CMaterial material;
    std::string error;
    EXPECT_TRUE(MakeMaterial(formula, density, &material, &error)) << error;
    COpticalConstants optics;
    EXPECT_TRUE(MaterialOpticalConstants(material, energy, &optics, &error)) << error;
    return optics;
}

} // namespace

// Every element from H to U and a set of compounds, at energies from 1 to
// 100 keV away from absorption edges, against delta and beta computed from the
// same tabulation with its corrections by another program (OpticalReference.h
// says which and how).  The two interpolate f1 differently between points
// (linear here, a cubic spline there): 3.5e-4 apart at most in these rows
// (W, Eu, Ce at 1 keV), 3e-5 typically; beta 1.5e-5, nearly all of it from
// the program's fixed hc = 12398.326 eV Angstrom.  A tolerance of 1e-3 holds
// that with room and still fails without the relativistic correction
// (Si 1.1e-3 of f1, Au 1.3e-2) or with the Cromer-Mann f0(0) in place of Z
// (Mg 1.1e-3).
TEST(MaterialOptics, AgreeWithTheStandardTablesForEveryElementAndCompounds) {
    const double tolerance = 1e-3; // relative, delta and beta
    for (const COpticalReference& r : kOpticalReference) {
        SCOPED_TRACE(std::string(r.formula) + " at " + std::to_string(r.energy) + " eV");
        const COpticalConstants optics = Optics(r.formula, r.density, r.energy);
        EXPECT_NEAR(optics.delta, r.delta, tolerance * r.delta);
        EXPECT_NEAR(optics.beta, r.beta, tolerance * r.beta);
    }
}

TEST(MaterialOptics, CompoundsMatchAnIndependentSumOverTheElementData) {
    const struct {
        const char* formula;
        std::vector<std::pair<const char*, double>> composition;
        double density;
    } cases[] = {
        {"SiO2", {{"Si", 1}, {"O", 2}}, 2.2},
        {"Fe0.5Co0.5", {{"Fe", 0.5}, {"Co", 0.5}}, 8.1},
        {"La0.7Sr0.3MnO3", {{"La", 0.7}, {"Sr", 0.3}, {"Mn", 1}, {"O", 3}}, 6.5},
        {"Ca(OH)2", {{"Ca", 1}, {"O", 2}, {"H", 2}}, 2.21},
        {"Pt", {{"Pt", 1}}, 21.45},
    };
    // Soft X-rays, the Mn and Fe K edges from both sides, hard X-rays.
    const double energies[] = {640.0, 6539.0, 7100.0, 7112.5, 7120.0, 8048.0, 17479.0};
    for (const auto& c : cases)
        for (double E : energies) {
            SCOPED_TRACE(std::string(c.formula) + " at " + std::to_string(E) + " eV");
            const COpticalConstants optics = Optics(c.formula, c.density, E);
            const cd expected = IndependentEpsilon(c.composition, c.density, E);
            const double scale = std::abs(1.0 - expected);
            EXPECT_NEAR(optics.epsilon.re, expected.real(), 1e-9 * scale);
            EXPECT_NEAR(optics.epsilon.im, expected.imag(), 1e-9 * scale);
            EXPECT_NEAR(optics.delta, (1.0 - expected.real()) / 2, 1e-9 * scale);
            EXPECT_NEAR(optics.beta, expected.imag() / 2, 1e-9 * scale);
            // The index is the root of eps with the absorbing sign.
            const cd n(optics.index.re, optics.index.im);
            EXPECT_NEAR(std::abs(n * n - expected), 0.0, 1e-12);
            EXPECT_GE(n.imag(), 0.0);
            EXPECT_GT(optics.beta, 0.0);
        }
}

// A material and a layer of NewElementAtom atoms refract and absorb alike.
TEST(MaterialOptics, ElementFactorsEqualTheForwardFactorsOfElementAtoms) {
    for (const char* symbol : {"H", "O", "Si", "Fe", "U"}) {
        CFactorCache cache;
        BuildElementRecord(cache, "m", symbol);
        const int Z = FindElement(symbol)->Z;
        double lowest, highest;
        ElementEnergyRange(Z, &lowest, &highest);
        for (double E : {lowest, 100.0, 7111.9, 7112.1, 8048.0, 8049.5, 30000.0, highest}) {
            SCOPED_TRACE(std::string(symbol) + " at " + std::to_string(E));
            const CFactorPoint atom = LookupFactors(cache, cache[0].key, E);
            const Complex f = ElementForwardFactor(Z, E);
            EXPECT_NEAR(f.re, atom.values[0], 1e-9 * std::abs(atom.values[0]) + 1e-12);
            EXPECT_NEAR(f.im, -atom.values[1], 1e-9 * std::abs(atom.values[1]) + 1e-12);
        }
    }
}

// Textbook values (tabulated optical constants and attenuation coefficients
// at the Cu K-alpha energy): the data must reproduce them to a few per cent.
TEST(MaterialOptics, KnownValuesAtCopperKAlpha) {
    const struct {
        const char* formula;
        double density, delta, beta, tolerance;
    } cases[] = {
        // Si: delta 7.6e-6, beta 1.73e-7 (mu/rho about 60.6 cm^2/g).
        {"Si", 2.33, 7.58e-6, 1.73e-7, 0.03},
        // Au: critical angle sqrt(2 delta) about 0.55 degrees (beta not checked).
        {"Au", 19.32, 4.66e-5, 0.0, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const COpticalConstants optics = Optics(c.formula, c.density, 8048.0);
        EXPECT_NEAR(optics.delta, c.delta, c.tolerance * c.delta);
        if (c.beta > 0) {
            EXPECT_NEAR(optics.beta, c.beta, c.tolerance * c.beta);
        }
        EXPECT_NEAR(optics.wavelength, 1.5406, 2e-4);
    }
}

// Far from every edge f1 ~ Z, so delta ~ r_e lambda^2 rho_e / (2 pi) with the
// electron density of water, 0.3343 electrons per cubic Angstrom at 1 g/cm^3.
TEST(MaterialOptics, WaterFollowsItsElectronDensity) {
    const double E = 17479.0; // Mo K-alpha
    const double lambda = kHc / E;
    const double free = kRe * lambda * lambda * 0.3343 / (2 * M_PI);
    const COpticalConstants optics = Optics("H2O", 1.0, E);
    EXPECT_NEAR(optics.delta, free, 0.01 * free);
    CMaterial water;
    std::string error;
    ASSERT_TRUE(MakeMaterial("H2O", 1.0, &water, &error));
    const std::vector<double> n = ElementNumberDensities(water);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_NEAR(n[1], 0.03343, 0.0001); // molecules (oxygen atoms) per cubic Angstrom
    EXPECT_NEAR(n[0], 2 * n[1], 1e-15);
}
