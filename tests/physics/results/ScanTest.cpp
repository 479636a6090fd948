// Reflectivity scans of a real sample (a rough Pt film on a Si substrate,
// both materials) through the instrument: the resolution against a direct
// fine-grid convolution of the program's own specular reflectivity, and the
// footprint, scale and background by their formulas.
#include "results/Calculation.h"
#include "results/Scans.h"
#include "setup/ReflectionGeometry.h"

#include "support/FilmOnSilicon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessarin;

namespace {

struct Sample : CFilmOnSilicon {
    Sample() : CFilmOnSilicon("Pt", 21.45, 250.0, 4.0, 8048.0) {}
    double DirectConvolution(double q, double sigma) { return Direct(q, sigma, 2001, 7); }
};

// Above the critical edge (0.08 1/Angstrom for Pt) and into the fringes of
// the 250 Angstrom film (period 0.025 1/Angstrom), away from the points where
// the resolution happens to leave the curve nearly unchanged.
const std::vector<double> kQ = {0.105, 0.137, 0.18, 0.26, 0.325};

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

// A partly polarized source is the incoherent sum of the sigma and pi
// curves: f R_sigma + (1 - f) R_pi, whatever the light's own letter, with
// the resolution and footprint applied to the sum.  (Both sides sum the
// same numbers in another order: rounding only.)
TEST(ReflectivityScan, MixedPolarizationIsTheWeightedSumOfSigmaAndPi) {
    Sample s;
    const std::vector<double> q = {0.03, 0.1, 0.18, 0.33};
    CInstrument instrument;
    instrument.resolution.relative = 0.02;
    instrument.footprint = {0.1, 10.0, EBeamProfile::kGaussian};
    auto curve = [&](char letter, const CInstrument& in) {
        s.sim.light.SetPolarization(letter);
        return s.Curve(in, q);
    };
    const std::vector<double> sigma = curve('S', instrument), pi = curve('P', instrument);
    for (double f : {0.5, 0.9, 0.0, 1.0})
        for (char own : {'S', 'P', 'L'}) {
            CInstrument mixed = instrument;
            mixed.mixedPolarization = true;
            mixed.sigmaFraction = f;
            const std::vector<double> sum = curve(own, mixed);
            for (size_t i = 0; i < q.size(); ++i) {
                const double expected = f * sigma[i] + (1 - f) * pi[i];
                EXPECT_NEAR(sum[i], expected, 1e-14 * expected) << "f " << f << " q " << q[i];
            }
        }
    // The two polarizations differ here (R_pi / R_sigma goes as cos^2 2alpha
    // at large q), so the mixture is tested.
    EXPECT_GT(std::fabs(pi[3] / sigma[3] - 1), 1e-3);
}

// The angle offset: the scan at q with the offset delta is the scan at the
// moved axis q' = 4 pi sin(alpha + delta) / lambda (resolution from the angle
// and footprint included), and 0.002 degrees move the curve measurably.
TEST(ReflectivityScan, AngleOffsetMovesTheModelAsAShiftedAxis) {
    Sample s;
    const double lambda = 12398.326 / 8048.0;
    const std::vector<double> q = {0.02, 0.08, 0.1, 0.137, 0.26};
    for (double delta : {0.002, -0.002, 0.05}) {
        CInstrument offset;
        offset.thetaOffset = delta;
        offset.resolution.angle = 0.003;
        offset.resolution.wavelength = 1e-3;
        offset.footprint = {0.1, 20.0, EBeamProfile::kUniform};
        offset.resolution.adaptive = false; // the same nodes on both sides
        std::vector<double> moved;
        for (double x : q)
            moved.push_back(4 * M_PI / lambda *
                            std::sin(std::asin(x * lambda / (4 * M_PI)) + delta * M_PI / 180));
        CInstrument plain = offset;
        plain.thetaOffset = 0.0;
        const std::vector<double> a = s.Curve(offset, q), b = s.Curve(plain, moved),
                                  unmoved = s.Curve(plain, q);
        double change = 0;
        for (size_t i = 0; i < q.size(); ++i) {
            // q' agrees to rounding (1e-16 relative), which the sum over
            // the steep critical edge amplifies (1e-12 seen).
            EXPECT_NEAR(a[i], b[i], 1e-10 * b[i]) << "delta " << delta << " q " << q[i];
            change = std::fmax(change, std::fabs(a[i] / unmoved[i] - 1));
        }
        EXPECT_GT(change, 1e-3) << delta;
    }
}

// Resolution nodes at or below grazing incidence: at q = 0.0135 with
// sigma_q = 0.0045 the nodes reach -0.0135, one of them a rounding error
// from 0.  Each is taken at |q'| (at least the smallest q_z a calculation
// resolves), and the sum is the direct convolution of that folded curve: a
// finite reflectivity within 0 ... 1, on a film and on the bare wafer.
TEST(ReflectivityScan, NodesAtOrBelowGrazingAreFolded) {
    Sample film;
    CFilmOnSilicon wafer("Pt", 21.45, 250.0, 4.0, 8048.0);
    AssignText(wafer.sim.structure, "");
    wafer.Freeze();
    for (CFilmOnSilicon* s : {static_cast<CFilmOnSilicon*>(&film), &wafer}) {
        const double k0 = s->sim.light.k0, smallest = 2 * k0 * 1e-6;
        auto folded = [&](double x) { return s->R(std::fmax(std::fabs(x), smallest)); };
        CInstrument instrument;
        instrument.resolution.absolute = 0.0045;
        const double q = 0.0135;
        std::vector<double> out(1);
        ASSERT_TRUE(ReflectivityCurve(s->model, s->sim.light, instrument, &q, 1, s->pool, s->spaces,
                                      out.data()));
        const double direct = DirectGaussianConvolution(folded, q, 0.0045, 4001, 10);
        EXPECT_NEAR(out[0], direct, 1e-5 * direct);
        EXPECT_GT(out[0], 0.0);
        EXPECT_LE(out[0], 1.0);
    }
}
