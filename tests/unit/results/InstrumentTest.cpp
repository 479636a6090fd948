#include "results/Instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// 1 / (1 + 1e6 q^4): a smooth falling curve.
void FallingModel(const double* nodes, const int*, int count, double* values) {
    for (int i = 0; i < count; ++i)
        values[i] = 1.0 / (1.0 + 1e6 * std::pow(nodes[i], 4));
}

} // namespace

TEST(Instrument, BadSettingsAreRefusedWithTheirMessage) {
    const struct {
        void (*change)(CInstrument&);
        const char* message;
    } cases[] = {
        {[](CInstrument& i) { i.resolution.absolute = -0.001; },
         "resolution -0.001 is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.absolute = kNaN; },
         "resolution nan is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.absolute = kInf; },
         "resolution inf is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.relative = -1; },
         "relative resolution -1 is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.angle = kNaN; },
         "angular resolution nan degrees is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.wavelength = kInf; },
         "wavelength resolution inf is not a number >= 0"},
        {[](CInstrument& i) { i.resolution.points = 0; },
         "resolution points 0: from 1 to 10001 are possible"},
        {[](CInstrument& i) { i.resolution.points = 10002; },
         "resolution points 10002: from 1 to 10001 are possible"},
        {[](CInstrument& i) { i.resolution.range = 0; },
         "resolution range 0 is not a number > 0 and <= 37"},
        // Beyond 37 sigma the outermost Gaussian weights underflow.
        {[](CInstrument& i) { i.resolution.range = 40; },
         "resolution range 40 is not a number > 0 and <= 37"},
        {[](CInstrument& i) { i.resolution.range = 1e308; },
         "resolution range 1e+308 is not a number > 0 and <= 37"},
        {[](CInstrument& i) { i.resolution.range = kNaN; },
         "resolution range nan is not a number > 0 and <= 37"},
        {[](CInstrument& i) { i.footprint.beamHeight = -1; },
         "beam height -1 mm is not a number >= 0"},
        {[](CInstrument& i) { i.footprint.beamSigma = kInf; },
         "beam sigma inf mm is not a number >= 0"},
        {[](CInstrument& i) { i.footprint.sampleLength = kNaN; },
         "sample length nan mm is not a number >= 0"},
        {[](CInstrument& i) { i.footprint.beamHeight = 0.1; },
         "sample length 0 mm: a footprint needs a sample"},
        {[](CInstrument& i) {
             i.footprint.beamSigma = 0.1;
             i.footprint.sampleLength = 10;
         },
         "beam sigma 0.1 mm: only a Gaussian beam has one"},
        {[](CInstrument& i) { i.scale = kInf; }, "scale inf is not finite"},
        {[](CInstrument& i) { i.background = kNaN; }, "background nan is not finite"},
        {[](CInstrument& i) { i.thetaOffset = 91; },
         "angle offset 91 degrees is not a number from -90 to 90"},
        {[](CInstrument& i) { i.thetaOffset = kNaN; },
         "angle offset nan degrees is not a number from -90 to 90"},
        {[](CInstrument& i) { i.sigmaFraction = 1.5; },
         "sigma fraction 1.5 is not a number from 0 to 1"},
        {[](CInstrument& i) { i.sigmaFraction = -0.1; },
         "sigma fraction -0.1 is not a number from 0 to 1"},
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

// The node sum on fixed nodes: equally spaced over +-range sigma with the
// weights exp(-u^2/2) normalised to 1.  A flat curve stays flat, a straight
// one keeps its value (the weights are symmetric), and (x - x_i)^2 gives the
// second moment of the discrete weights, written here.
TEST(Instrument, FixedNodesAreANormalisedGaussianOnEqualSteps) {
    const struct {
        int points;
        double range;
    } cases[] = {{1, 3.0},
                 {2, 3.0},
                 {5, 3.0},
                 {17, 4.0},
                 {40, 3.0},
                 {25, 6.0},
                 // The widest range: the outermost weights are 1e-297 of the
                 // centre's, still normal numbers; two nodes share the weight.
                 {2, 37.0},
                 {3, 37.0},
                 {10001, 37.0}};
    const double x = 0.1, sigma = 0.01;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " nodes over " + std::to_string(c.range));
        CInstrument instrument;
        instrument.resolution.absolute = sigma;
        instrument.resolution.points = c.points;
        instrument.resolution.range = c.range;
        instrument.resolution.adaptive = false;
        auto curve = [&](double (*m)(double)) {
            double out;
            ConvolvedCurve(
                instrument, &x, &sigma, 1,
                [m](const double* nodes, const int*, int count, double* values) {
                    for (int i = 0; i < count; ++i)
                        values[i] = m(nodes[i]);
                },
                [](double) { return 1.0; }, &out);
            return out;
        };
        double moment = 0, sum = 0;
        for (int k = 0; k < c.points; ++k) {
            const double u = c.points == 1 ? 0.0 : -c.range + 2 * c.range * k / (c.points - 1);
            // exp(-u^2/2) relative to the largest weight, so that the widest
            // ranges do not underflow here either.
            const double nearest = c.points % 2 ? 0.0 : c.range / (c.points - 1);
            const double w = std::exp((nearest * nearest - u * u) / 2);
            moment += w * u * u;
            sum += w;
        }
        EXPECT_NEAR(curve([](double) { return 1.0; }), 1.0, 1e-14);
        EXPECT_NEAR(curve([](double node) { return node; }), x, 1e-14 * x);
        const double second = curve([](double node) { return std::pow((node - 0.1) / 0.01, 2); });
        ASSERT_TRUE(std::isfinite(second));
        EXPECT_NEAR(second, moment / sum, 1e-12 * (moment / sum) + 1e-14);
    }
}

// sigma on each axis: the parts are independent and add in quadrature,
// against the derivatives of q = 4 pi sin(alpha) / lambda written here.
TEST(Instrument, ResolutionPartsAddInQuadrature) {
    const double lambda = 1.5406, k0 = 2 * M_PI / lambda; // Angstrom, 1/Angstrom
    const struct {
        double absolute, relative, angleDeg, wavelength;
    } cases[] = {{0.002, 0, 0, 0},   {0, 0.05, 0, 0},     {0.002, 0.05, 0, 0},
                 {0, 0, 0.01, 0},    {0, 0, 0, 0.001},    {0.001, 0.02, 0.005, 0.003},
                 {0, 0, 0.01, 1e-4}, {0.0005, 0, 0.02, 0}};
    for (const auto& c : cases)
        for (double q : {0.01, 0.1, 0.5, 2 * k0}) {
            SCOPED_TRACE(q);
            CResolution r;
            r.absolute = c.absolute;
            r.relative = c.relative;
            r.angle = c.angleDeg;
            r.wavelength = c.wavelength;
            const double alpha = std::asin(q / (2 * k0));
            // dq/dalpha = 4 pi cos(alpha) / lambda; dq/dlambda = -q / lambda.
            const double fromAngle = 4 * M_PI * std::cos(alpha) / lambda * c.angleDeg * M_PI / 180;
            const double fromWavelength = q / lambda * (c.wavelength * lambda);
            const double expected =
                std::sqrt(c.absolute * c.absolute + std::pow(c.relative * q, 2) +
                          fromAngle * fromAngle + fromWavelength * fromWavelength);
            // At normal incidence cos(asin(1)) is 6e-17 here and 0 there.
            EXPECT_NEAR(QResolutionSigma(r, q, k0), expected, 1e-14 * expected + 1e-18);
            // q cot(alpha) sigma_alpha is the same angle term.
            if (q < 2 * k0) {
                EXPECT_NEAR(fromAngle, q / std::tan(alpha) * c.angleDeg * M_PI / 180,
                            1e-12 * fromAngle + 1e-300);
            }
            // The energy axis has no angle: absolute and relative only.
            EXPECT_DOUBLE_EQ(ResolutionSigma(r, 8000.0),
                             std::hypot(c.absolute, c.relative * 8000.0));
        }
    CResolution none;
    EXPECT_EQ(ResolutionNodeCount(none), 1);
    for (double CResolution::*part : {&CResolution::absolute, &CResolution::relative,
                                      &CResolution::angle, &CResolution::wavelength}) {
        CResolution r;
        r.*part = 0.01;
        EXPECT_EQ(ResolutionNodeCount(r), kDefaultResolutionPoints);
    }
}

// The angle offset moves a point along q = 2 k0 sin(alpha).
TEST(Instrument, AngleOffsetMovesTheGlancingAngle) {
    const double k0 = 4.0;
    for (double q : {0.001, 0.05, 0.3, 7.9})
        for (double offset : {0.002, -0.002, 0.5, -0.5, 30.0}) {
            const double expected =
                2 * k0 * std::sin(std::asin(q / (2 * k0)) + offset * M_PI / 180);
            EXPECT_NEAR(OffsetQ(q, k0, offset), expected, 1e-15 * k0) << q << " " << offset;
        }
    EXPECT_EQ(OffsetQ(0.05, k0, 0.0), 0.05);
}

TEST(Instrument, FootprintFractionFollowsTheBeamProfile) {
    const double height = 0.1, length = 10.0; // mm; full beam on the sample from sin = 0.01
    CFootprint uniform{height, length, EBeamProfile::kUniform};
    CFootprint gaussian{height, length, EBeamProfile::kGaussian};
    const double s = height / (2 * std::sqrt(2 * std::log(2.0)));
    CFootprint bySigma{0.0, length, EBeamProfile::kGaussian, s}; // the same beam
    for (double sinAlpha : {0.0, 0.001, 0.005, 0.0099, 0.01, 0.02, -0.005}) {
        SCOPED_TRACE(sinAlpha);
        const double across = length * std::fabs(sinAlpha);
        EXPECT_DOUBLE_EQ(FootprintFraction(uniform, sinAlpha), std::fmin(1.0, across / height));
        // Gaussian beam centred on the sample: the part within +-across/2.
        const double part = std::erf(across / 2 / (s * std::sqrt(2.0)));
        EXPECT_NEAR(FootprintFraction(gaussian, sinAlpha), part, 1e-15);
        EXPECT_NEAR(FootprintFraction(bySigma, sinAlpha), part, 1e-15);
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
    std::vector<double> out(q.size());
    InstrumentCurve(instrument, 2 * M_PI / wavelength, q.data(), 4, FallingModel, out.data());
    for (size_t i = 0; i < q.size(); ++i) {
        const double sinAlpha = q[i] * wavelength / (4 * M_PI);
        const double f = std::fmin(1.0, 20.0 * sinAlpha / 0.2);
        const double r = 1.0 / (1.0 + 1e6 * std::pow(q[i], 4));
        EXPECT_NEAR(out[i], 0.8 * f * r + 3e-7, 1e-15) << q[i];
    }
    EXPECT_LT(out[0], 0.8 * 0.5); // the smallest q sees part of the beam only
}

// An offset curve is the curve of the moved points: nodes, their sigma and
// the footprint all at q' (here compared on one machine, bit for bit, since
// both take the same arithmetic path).
TEST(Instrument, OffsetCurveIsTheCurveAtTheMovedPoints) {
    const double k0 = 2 * M_PI / 1.5406;
    const std::vector<double> q = {0.01, 0.05, 0.2};
    CInstrument offset;
    offset.thetaOffset = 0.002;
    offset.resolution.relative = 0.03;
    offset.resolution.angle = 0.004;
    offset.footprint = {0.1, 10.0, EBeamProfile::kGaussian};
    CInstrument plain = offset;
    plain.thetaOffset = 0.0;
    std::vector<double> moved, a(q.size()), b(q.size()), c(q.size());
    for (double x : q)
        moved.push_back(OffsetQ(x, k0, 0.002));
    InstrumentCurve(offset, k0, q.data(), 3, FallingModel, a.data());
    InstrumentCurve(plain, k0, moved.data(), 3, FallingModel, b.data());
    InstrumentCurve(plain, k0, q.data(), 3, FallingModel, c.data());
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << q[i];
        EXPECT_NE(a[i], c[i]) << q[i]; // the offset matters
    }
}
