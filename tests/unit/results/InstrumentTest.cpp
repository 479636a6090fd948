#include "results/Instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Instrument, BadSettingsAreRefusedWithTheirMessage) {
    const struct {
        void (*change)(CInstrument&);
        const char* message;
    } cases[] = {
        {[](CInstrument& i) { i.resolution.sigma = -0.001; },
         "resolution -0.001 is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.sigma = kNaN; }, "resolution nan is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.sigma = kInf; }, "resolution inf is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.points = 0; },
         "resolution points 0: at least 1 is needed"},
        {[](CInstrument& i) { i.resolution.range = 0; }, "resolution range 0 is not a number > 0"},
        {[](CInstrument& i) { i.footprint.beamHeight = -1; },
         "beam height -1 mm is not a number >= 0"},
        {[](CInstrument& i) { i.footprint.sampleLength = kNaN; },
         "sample length nan mm is not a number >= 0"},
        {[](CInstrument& i) { i.footprint.beamHeight = 0.1; },
         "sample length 0 mm: a footprint needs a sample"},
        {[](CInstrument& i) { i.scale = kInf; }, "scale inf is not finite"},
        {[](CInstrument& i) { i.background = kNaN; }, "background nan is not finite"},
    };
    CInstrument good;
    std::string error;
    EXPECT_TRUE(CheckInstrument(good, &error));
    for (const auto& c : cases) {
        CInstrument instrument;
        c.change(instrument);
        EXPECT_FALSE(CheckInstrument(instrument, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(Instrument, WeightsAreANormalisedGaussianOnEqualSteps) {
    for (int points : {1, 2, 5, 17, 40}) {
        CResolution r;
        r.sigma = 0.01;
        r.points = points;
        r.range = 3.0;
        std::vector<double> x(points), w(points);
        ResolutionWeights(r, x.data(), w.data());
        double sum = 0, mean = 0;
        for (int k = 0; k < points; ++k) {
            sum += w[k];
            mean += w[k] * x[k];
            if (points > 1) {
                EXPECT_NEAR(x[k], -3.0 + 6.0 * k / (points - 1), 1e-15);
                EXPECT_NEAR(w[k] / w[0], std::exp(-x[k] * x[k] / 2) / std::exp(-4.5), 1e-12);
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-15);
        EXPECT_NEAR(mean, 0.0, 1e-15);
    }
}

TEST(Instrument, RelativeSigmaGrowsWithQ) {
    CResolution r;
    r.sigma = 0.05;
    EXPECT_EQ(ResolutionSigma(r, 0.2), 0.05);
    r.relative = true;
    EXPECT_DOUBLE_EQ(ResolutionSigma(r, 0.2), 0.01);
    EXPECT_DOUBLE_EQ(ResolutionSigma(r, -0.2), 0.01);
}

TEST(Instrument, FootprintFractionFollowsTheBeamProfile) {
    const double height = 0.1, length = 10.0; // mm; full beam on the sample from sin = 0.01
    CFootprint uniform{height, length, EBeamProfile::kUniform};
    CFootprint gaussian{height, length, EBeamProfile::kGaussian};
    const double s = height / (2 * std::sqrt(2 * std::log(2.0)));
    for (double sinAlpha : {0.0, 0.001, 0.005, 0.0099, 0.01, 0.02, -0.005}) {
        SCOPED_TRACE(sinAlpha);
        const double across = length * std::fabs(sinAlpha);
        EXPECT_DOUBLE_EQ(FootprintFraction(uniform, sinAlpha), std::fmin(1.0, across / height));
        // Gaussian beam centred on the sample: the part within +-across/2.
        EXPECT_NEAR(FootprintFraction(gaussian, sinAlpha),
                    std::erf(across / 2 / (s * std::sqrt(2.0))), 1e-15);
    }
    EXPECT_EQ(FootprintFraction(CFootprint{}, 0.001), 1.0);
}

TEST(Instrument, CurveAppliesFootprintScaleAndBackground) {
    const double wavelength = 1.5406;
    CInstrument instrument;
    instrument.footprint = {0.2, 20.0, EBeamProfile::kUniform};
    instrument.scale = 0.8;
    instrument.background = 3e-7;
    const std::vector<double> q = {0.005, 0.01, 0.05, 0.2};
    auto model = [](const double* nodes, int count, double* values) {
        for (int i = 0; i < count; ++i)
            values[i] = 1.0 / (1.0 + 1e6 * std::pow(nodes[i], 4));
    };
    std::vector<double> out(q.size());
    InstrumentCurve(instrument, wavelength, q.data(), 4, model, out.data());
    for (size_t i = 0; i < q.size(); ++i) {
        const double sinAlpha = q[i] * wavelength / (4 * M_PI);
        const double f = std::fmin(1.0, 20.0 * sinAlpha / 0.2);
        const double r = 1.0 / (1.0 + 1e6 * std::pow(q[i], 4));
        EXPECT_NEAR(out[i], 0.8 * f * r + 3e-7, 1e-15) << q[i];
    }
    EXPECT_LT(out[0], 0.8 * 0.5); // the smallest q sees part of the beam only
}
