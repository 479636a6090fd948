// Energy scans through the instrument: a Ni film on Si at a fixed glancing
// angle, across the Ni K edge (8333 eV), where the reflectivity changes on
// the scale of a monochromator's bandwidth.  The energy resolution against a
// direct fine-grid convolution of the program's own reflected intensity, its
// resolution-free limit, and footprint, scale and background by their
// formulas.
#include "results/Scans.h"

#include "support/DirectConvolution.h"
#include "support/FilmOnSilicon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

const double kGlancing = 0.8; // degrees

struct EnergySample : CFilmOnSilicon {
    EnergySample() : CFilmOnSilicon("Ni", 8.9, 300.0, 3.0, 8300.0) {
        sim.light.SetThetaPhi(90.0 + kGlancing, 0.0);
    }
    double R(double energy) {
        double value;
        EXPECT_TRUE(ReflectedAtEnergy(model, sim.light, CInstrument(), energy, 0, ws, &value));
        return value;
    }
    std::vector<double> Curve(const CInstrument& instrument, const std::vector<double>& e) {
        std::vector<double> out(e.size());
        EXPECT_TRUE(EnergyCurve(model, sim.light, instrument, e.data(), static_cast<int>(e.size()),
                                0, pool, spaces, out.data()));
        return out;
    }
    double DirectConvolution(double energy, double sigma) {
        return DirectGaussianConvolution([this](double e) { return R(e); }, energy, sigma, 4001, 7);
    }
};

// Below, at and above the edge.
const std::vector<double> kEnergies = {8310.0, 8328.0, 8333.0, 8338.0, 8350.0};

} // namespace

TEST(EnergyScan, ResolutionConvergesToTheDirectConvolution) {
    EnergySample s;
    struct Case {
        double sigma;  // eV (absolute) or sigma_E / E (relative)
        bool relative; //
        int points;
        double range;
        double tolerance; // relative to the direct convolution
    };
    // The default nodes (spacing sigma / 2, fixed on this axis), the former
    // default (17 over +-4 sigma) and fine ones: the factors are
    // interpolated between tabulated energies, so the curve has kinks and
    // the node sum converges as the square of the spacing.  The rise of the
    // edge is tabulated in steps of 1.5 to 2.5 eV; with f2 log-log between
    // them 17 nodes at sigma = 4 eV are 3.0e-3 off just above it.
    const Case cases[] = {{2.0, false, kDefaultResolutionPoints, kDefaultResolutionRange, 2e-3},
                          {2.0, false, 17, 4.0, 2e-3},
                          {2.0, false, 401, 7.0, 2e-5},
                          {4.0, false, 17, 4.0, 4e-3},
                          {4.0, false, 401, 7.0, 2e-5},
                          {2.5e-4, true, 17, 4.0, 2e-3},
                          {2.5e-4, true, 401, 7.0, 2e-5}};
    for (const Case& c : cases) {
        CInstrument instrument;
        (c.relative ? instrument.resolution.relative : instrument.resolution.absolute) = c.sigma;
        instrument.resolution.points = c.points;
        instrument.resolution.range = c.range;
        const std::vector<double> curve = s.Curve(instrument, kEnergies);
        for (size_t i = 0; i < kEnergies.size(); ++i) {
            const double sigma = c.relative ? c.sigma * kEnergies[i] : c.sigma;
            const double direct = s.DirectConvolution(kEnergies[i], sigma);
            SCOPED_TRACE("E " + std::to_string(kEnergies[i]) + " sigma " + std::to_string(sigma) +
                         " points " + std::to_string(c.points));
            EXPECT_NEAR(curve[i], direct, c.tolerance * direct);
        }
        // The resolution matters at the foot of the edge: it moves the curve
        // there by more than ten times the tolerance (4 to 11 per cent).
        const double edge = s.DirectConvolution(8328.0, c.relative ? c.sigma * 8328.0 : c.sigma);
        EXPECT_GT(std::fabs(s.R(8328.0) - edge), 10 * c.tolerance * edge);
    }
}

// Without resolution the curve is the calculation itself; a vanishing
// resolution tends to it.
TEST(EnergyScan, ResolutionFreeLimitIsThePlainCurve) {
    EnergySample s;
    CInstrument none;
    const std::vector<double> plain = s.Curve(none, kEnergies);
    CInstrument tiny;
    tiny.resolution.absolute = 1e-4; // eV
    const std::vector<double> narrow = s.Curve(tiny, kEnergies);
    for (size_t i = 0; i < kEnergies.size(); ++i) {
        const double r = s.R(kEnergies[i]);
        EXPECT_EQ(plain[i], r);
        EXPECT_NEAR(narrow[i], r, 1e-5 * r);
    }
}

// The angle is fixed: the footprint is one factor, that of the glancing
// angle, for every energy; scale and background as for a q scan.
TEST(EnergyScan, FootprintScaleAndBackgroundFollowTheirFormulas) {
    EnergySample s;
    const double sinAlpha = std::sin(kGlancing * M_PI / 180.0);
    for (EBeamProfile profile : {EBeamProfile::kUniform, EBeamProfile::kGaussian}) {
        CInstrument instrument;
        instrument.scale = 2.5;
        instrument.background = 4e-6;
        instrument.footprint.beamHeight = 0.2;    // mm
        instrument.footprint.sampleLength = 10.0; // mm: 0.14 mm across the beam
        instrument.footprint.profile = profile;
        const double projected = 10.0 * sinAlpha;
        const double s0 = 0.2 / (2 * std::sqrt(2 * std::log(2.0)));
        const double fraction = profile == EBeamProfile::kUniform
                                    ? std::min(1.0, projected / 0.2)
                                    : std::erf(projected / (2 * std::sqrt(2.0) * s0));
        EXPECT_LT(fraction, 0.9); // the beam overfills the sample here
        const std::vector<double> curve = s.Curve(instrument, kEnergies);
        for (size_t i = 0; i < kEnergies.size(); ++i)
            EXPECT_NEAR(curve[i], 2.5 * fraction * s.R(kEnergies[i]) + 4e-6, 1e-13);
    }
}

// A partly polarized source: f R_sigma + (1 - f) R_pi at every energy, with
// the resolution applied to the sum (rounding only between the two sides).
TEST(EnergyScan, MixedPolarizationIsTheWeightedSumOfSigmaAndPi) {
    EnergySample s;
    s.sim.light.SetThetaPhi(90.0 + 20.0, 0.0); // a large angle: sigma and pi differ
    CInstrument instrument;
    instrument.resolution.absolute = 2.0; // eV
    auto curve = [&](char letter, const CInstrument& in) {
        s.sim.light.SetPolarization(letter);
        return s.Curve(in, kEnergies);
    };
    const std::vector<double> sigma = curve('S', instrument), pi = curve('P', instrument);
    for (double f : {0.5, 0.75}) {
        CInstrument mixed = instrument;
        mixed.mixedPolarization = true;
        mixed.sigmaFraction = f;
        const std::vector<double> sum = curve('R', mixed);
        for (size_t i = 0; i < kEnergies.size(); ++i) {
            const double expected = f * sigma[i] + (1 - f) * pi[i];
            EXPECT_NEAR(sum[i], expected, 1e-14 * expected) << kEnergies[i];
        }
    }
    EXPECT_GT(std::fabs(pi[0] / sigma[0] - 1), 0.1); // cos^2(40 degrees) apart
}
