// Reflectivity scans of a real sample (a rough Pt film on a Si substrate,
// both materials) through the instrument: the resolution against a direct
// fine-grid convolution of the program's own specular reflectivity, and the
// footprint, scale and background by their formulas.
#include "results/Calculation.h"
#include "results/Scans.h"
#include "setup/ReflectionGeometry.h"

#include "support/DirectConvolution.h"
#include "support/FilmOnSilicon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Sample : CFilmOnSilicon {
    Sample() : CFilmOnSilicon("Pt", 21.45, 250.0, 4.0, 8048.0) {}
    double R(double q) {
        double value;
        EXPECT_TRUE(SpecularReflectivity(model, sim.light, CInstrument(), q, ws, &value));
        return value;
    }
    std::vector<double> Curve(const CInstrument& instrument, const std::vector<double>& q) {
        std::vector<double> out(q.size());
        EXPECT_TRUE(ReflectivityCurve(model, sim.light, instrument, q.data(),
                                      static_cast<int>(q.size()), pool, spaces, out.data()));
        return out;
    }
    double DirectConvolution(double q, double sigma) {
        return DirectGaussianConvolution([this](double x) { return R(x); }, q, sigma, 2001, 7);
    }
};

// Above the critical edge (0.08 1/Angstrom for Pt) and into the fringes of
// the 250 Angstrom film (period 0.025 1/Angstrom).
const std::vector<double> kQ = {0.1, 0.137, 0.18, 0.26, 0.33};

} // namespace

TEST(ReflectivityScan, SpecularPointIsTheCalculationAtItsAngle) {
    Sample s;
    for (double q : kQ) {
        double theta;
        ASSERT_TRUE(QzToTheta(q, s.sim.light.k0, &theta));
        CLight light = s.sim.light;
        light.SetThetaPhi(theta, 0.0);
        const CResult direct = Calculate(s.model, light, s.ws);
        EXPECT_EQ(s.R(q), direct.reflected[0]);
    }
}

TEST(ReflectivityScan, ResolutionConvergesToTheDirectConvolution) {
    Sample s;
    struct Case {
        double sigma;  // absolute (1/Angstrom) or relative
        bool relative; //
        int points;
        double range;
        double tolerance; // relative to the direct convolution
    };
    const Case cases[] = {{0.002, false, 17, 4.0, 1e-4}, {0.002, false, 61, 6.0, 1e-7},
                          {0.004, false, 17, 4.0, 1e-4}, {0.004, false, 61, 6.0, 1e-7},
                          {0.02, true, 17, 4.0, 1e-4},   {0.02, true, 61, 6.0, 1e-7}};
    for (const Case& c : cases) {
        CInstrument instrument;
        (c.relative ? instrument.resolution.relative : instrument.resolution.absolute) = c.sigma;
        instrument.resolution.points = c.points;
        instrument.resolution.adaptive = false; // exactly these nodes
        instrument.resolution.range = c.range;
        const std::vector<double> curve = s.Curve(instrument, kQ);
        for (size_t i = 0; i < kQ.size(); ++i) {
            const double sigma = c.relative ? c.sigma * kQ[i] : c.sigma;
            const double direct = s.DirectConvolution(kQ[i], sigma);
            SCOPED_TRACE("q " + std::to_string(kQ[i]) + " sigma " + std::to_string(sigma) +
                         " points " + std::to_string(c.points));
            EXPECT_NEAR(curve[i], direct, c.tolerance * direct);
            // The resolution matters here: it moves the curve by far more
            // than the tolerance.
            EXPECT_GT(std::fabs(s.R(kQ[i]) - direct), 100 * c.tolerance * direct);
        }
    }
}

TEST(ReflectivityScan, FootprintScaleAndBackgroundFollowTheirFormulas) {
    Sample s;
    const double lambda = 12398.326 / 8048.0;
    const std::vector<double> q = {0.01, 0.03, 0.1, 0.2};
    for (EBeamProfile profile : {EBeamProfile::kUniform, EBeamProfile::kGaussian}) {
        CInstrument instrument;
        instrument.scale = 3.5;
        instrument.background = 2e-7;
        instrument.footprint.beamHeight = 0.1;    // mm
        instrument.footprint.sampleLength = 10.0; // mm: fully lit above sin a = 0.01
        instrument.footprint.profile = profile;
        const std::vector<double> curve = s.Curve(instrument, q);
        for (size_t i = 0; i < q.size(); ++i) {
            const double sinAlpha = q[i] * lambda / (4 * M_PI);
            const double projected = 10.0 * sinAlpha; // mm across the beam
            const double s0 = 0.1 / (2 * std::sqrt(2 * std::log(2.0)));
            const double fraction = profile == EBeamProfile::kUniform
                                        ? std::min(1.0, projected / 0.1)
                                        : std::erf(projected / (2 * std::sqrt(2.0) * s0));
            EXPECT_NEAR(curve[i], 3.5 * fraction * s.R(q[i]) + 2e-7, 1e-13);
        }
    }
}
