// Dielectric constants of materials from formula and density, against an
// independent sum over the built-in element data written here, against the
// factors an element atom gets, and against textbook values.
#include "atoms/Elements.h"
#include "atoms/Materials.h"

#include "support/TabulatedFactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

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
        const CElement& el = *FindElement(part.first);
        const double* c = el.coefficients;
        const double f0 = c[0] + c[1] + c[2] + c[3] + c[4];
        const auto f = tabulated::Factors(el.Z, E);
        sum += unitsPerA3 * part.second * cd(f0 - el.Z + f.first, -f.second);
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

TEST(MaterialOptics, ElementFactorsEqualThoseOfAnElementAtomAtZeroQ) {
    for (const char* symbol : {"H", "O", "Si", "Fe", "U"}) {
        CFactorCache cache;
        BuildElementFactors(cache, "m", symbol, 0.0);
        const int Z = FindElement(symbol)->Z;
        double lowest, highest;
        ElementEnergyRange(Z, &lowest, &highest);
        for (double E : {lowest, 100.0, 7111.9, 7112.1, 8048.0, 30000.0, highest}) {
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
