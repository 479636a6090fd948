/*
 * Checks the functions that turn a raw scan into a data set. They convert angles to q_z along with
 * the resolution, parse quantity and axis-unit names, normalise intensities and errors by
 * attenuation, monitor and counting time, turn rates back into counts, and select points by range
 * and exclude. Each test builds a CRawScan by hand and, where FinishScan runs, a CScanChoices. It
 * then compares the resulting CDataSet or the exact error text. That text names the file and
 * either the source line from lines or the element from where and a 1-based point. Expected
 * numbers are recomputed in the test from the stated formulas, with tolerances relative to the
 * value.
 */
#include "data/ScanValues.h"
#include "base/Constants.h"
#include "setup/ReflectionGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

using Values = std::vector<double>;

// The angle columns against the program's own specular geometry: the
// glancing angle theta is the polar angle 90 + theta of light from above.
TEST(ScanValues, AnglesToQz) {
    // k0 is the wave number 2 pi / lambda, and every tolerance below is scaled by it so that it
    // stays relative to the size of q_z.
    const double k0 = 2.0 * M_PI / 1.5406; // Cu K alpha
    CRawScan data;
    data.x = {0.0, 0.3, 1.0, 4.5, 30.0, 89.0};
    // One resolution is zero, so a zero width must map to a zero dq rather than be refused.
    data.resolution = {0.01, 0.01, 0.02, 0.0, 0.05, 0.01};
    data.lines = {1, 2, 3, 4, 5, 6};
    data.y.assign(data.x.size(), 1.0);
    // The 2theta copy doubles both x and resolution, so every point describes the same geometry
    // and must give the same qz and dq as the theta scan.
    CRawScan twoTheta = data;
    for (double& x : twoTheta.x)
        x *= 2.0;
    for (double& r : twoTheta.resolution)
        r *= 2.0;
    std::vector<double> qz, dq, qz2, dq2;
    std::string error;
    ASSERT_TRUE(ConvertToQz(data, XQuantity::Theta, k0, "t.dat", &qz, &dq, &error)) << error;
    ASSERT_TRUE(ConvertToQz(twoTheta, XQuantity::TwoTheta, k0, "t.dat", &qz2, &dq2, &error))
        << error;
    for (size_t i = 0; i < data.x.size(); ++i) {
        // The expectation comes from ThetaToQz at polar angle 90 + theta, so the conversion is
        // checked against the program's own geometry and not a second formula.
        const double expected = ThetaToQz(90.0 + data.x[i], k0);
        EXPECT_NEAR(qz[i], expected, 1e-12 * k0) << data.x[i];
        EXPECT_NEAR(qz2[i], expected, 1e-12 * k0) << data.x[i];
        // The resolution by the slope of q_z(theta), from a central difference.
        const double h = 1e-4;
        // h is in degrees, like x, so the slope is q_z per degree and the resolution column is
        // read in degrees; the central-difference error, of order h squared, stays well inside the
        // 1e-7 k0 tolerance.
        const double slope =
            (ThetaToQz(90.0 + data.x[i] + h, k0) - ThetaToQz(90.0 + data.x[i] - h, k0)) / (2 * h);
        EXPECT_NEAR(dq[i], slope * data.resolution[i], 1e-7 * k0) << data.x[i];
        // In 2theta the slope per degree halves while the width doubles, so dq2 must equal dq.
        EXPECT_NEAR(dq2[i], dq[i], 1e-12 * k0) << data.x[i];
    }

    // q_z columns are copied; energies have no q_z; angles beyond 90 degrees
    // (theta) or 180 degrees (2theta) name their line.
    ASSERT_TRUE(ConvertToQz(data, XQuantity::Qz, k0, "t.dat", &qz, &dq, &error));
    // A Qz column needs no conversion, so both x and resolution come back exactly equal.
    EXPECT_EQ(qz, data.x);
    EXPECT_EQ(dq, data.resolution);
    EXPECT_FALSE(ConvertToQz(data, XQuantity::Energy, k0, "t.dat", &qz, &dq, &error));
    EXPECT_EQ(error, "t.dat: an energy scan has no q_z");
    // As theta, 91 is out of range, but as 2theta it means theta 45.5, so the same data passes the
    // TwoTheta conversion two calls later.
    data.x[4] = 91.0;
    EXPECT_FALSE(ConvertToQz(data, XQuantity::Theta, k0, "t.dat", &qz, &dq, &error));
    EXPECT_EQ(error, "t.dat:5: theta 91 is outside -90 ... 90 degrees");
    EXPECT_TRUE(ConvertToQz(data, XQuantity::TwoTheta, k0, "t.dat", &qz, &dq, &error));
    data.x[2] = -180.5;
    EXPECT_FALSE(ConvertToQz(data, XQuantity::TwoTheta, k0, "t.dat", &qz, &dq, &error));
    EXPECT_EQ(error, "t.dat:3: 2theta -180.5 is outside -180 ... 180 degrees");
}

// Names match exactly and case-sensitively: "Qz", "q" and the empty string are refused; for
// refused names q is not checked, so this test does not fix what ParseXQuantity leaves in it.
TEST(ScanValues, QuantityNames) {
    const struct {
        const char* name;
        bool known;
        XQuantity quantity;
    } cases[] = {{"qz", true, XQuantity::Qz},
                 {"theta", true, XQuantity::Theta},
                 {"2theta", true, XQuantity::TwoTheta},
                 {"energy", true, XQuantity::Energy},
                 {"Qz", false, XQuantity::Qz},
                 {"q", false, XQuantity::Qz},
                 {"", false, XQuantity::Qz}};
    for (const auto& c : cases) {
        XQuantity q = XQuantity::Qz;
        EXPECT_EQ(ParseXQuantity(c.name, &q), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(q, c.quantity) << c.name;
        }
    }
}

// y and sigma against the rule written out here for each point:
//   y = c a / (m t),  sigma = s a / (m t)  or  sqrt(max(c, 1)) a / (m t).
TEST(ScanValues, NormalisesCountsAndErrors) {
    // The counts include 0 and 0.25, both below 1, so the Poisson floor sqrt(max(c, 1)) gives them
    // sigma 1 rather than 0 or 0.5.
    CRawScan raw;
    raw.x = {0.01, 0.02, 0.03, 0.04};
    raw.y = {0, 0.25, 400, 9e4};
    raw.counts = true;
    raw.attenuation = {98.2, 98.2, 1, 1};
    raw.monitor = {1e5, 9.9e4, 1e5, 1.02e5};
    raw.time = {0.5, 0.5, 1, 2};
    raw.lines = {3, 4, 5, 6};
    const struct {
        const char* name;
        bool counts, fileSigma, useAttenuation, useMonitor;
        SigmaSource sigma;
        TimeSource time;
        double fixedTime;
        // expectSigma and divideTime are the outcomes predicted for the row: whether a sigma
        // column comes out, and whether y is divided by a counting time.
        bool expectSigma, divideTime;
    } cases[] = {
        {"counts: Poisson, rates", true, false, true, false, SigmaSource::Automatic,
         TimeSource::Automatic, 0, true, true},
        {"counts kept as counts", true, false, true, false, SigmaSource::Automatic,
         TimeSource::None, 0, true, false},
        {"a monitor leaves the time out", true, false, true, true, SigmaSource::Automatic,
         TimeSource::Automatic, 0, true, false},
        {"... unless the time is asked for", true, false, false, true, SigmaSource::Automatic,
         TimeSource::File, 0, true, true},
        {"a fixed time", true, false, false, false, SigmaSource::Automatic, TimeSource::Fixed, 10,
         true, true},
        {"the file's errors", true, true, true, false, SigmaSource::Automatic,
         TimeSource::Automatic, 0, true, true},
        {"Poisson over the file's errors", true, true, true, false, SigmaSource::Poisson,
         TimeSource::Automatic, 0, true, true},
        {"not counts: no errors", false, false, false, false, SigmaSource::Automatic,
         TimeSource::None, 0, false, false},
        {"Poisson asked for", false, false, false, false, SigmaSource::Poisson, TimeSource::None, 0,
         true, false},
    };
    const Values fileSigma = {1, 2, 3, 4};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan r = raw;
        r.counts = c.counts;
        // Only rows that ask for the file's errors get a sigma column; otherwise raw.sigma stays
        // empty and sigma can only come from Poisson statistics.
        if (c.fileSigma) r.sigma = fileSigma;
        if (!c.useAttenuation) r.attenuation.clear();
        if (!c.useMonitor) r.monitor.clear();
        CScanChoices choices;
        choices.sigma = c.sigma;
        choices.time = c.time;
        choices.fixedTime = c.fixedTime;
        CDataSet out;
        std::string error;
        ASSERT_TRUE(FinishScan(r, choices, "t.dat", &out, &error)) << error;
        ASSERT_EQ(out.y.size(), r.y.size());
        EXPECT_EQ(out.sigma.size(), c.expectSigma ? r.y.size() : 0u);
        for (size_t i = 0; i < r.y.size(); ++i) {
            double factor = c.useAttenuation ? raw.attenuation[i] : 1.0;
            if (c.useMonitor) factor /= raw.monitor[i];
            // Worked example, first row, point 0: factor = 98.2 / 0.5 = 196.4, so y = 0 and sigma
            // = sqrt(max(0, 1)) * 196.4 = 196.4; at point 2 the factor is 1 / 1 and sigma =
            // sqrt(400) = 20.
            if (c.divideTime) factor /= c.time == TimeSource::Fixed ? c.fixedTime : raw.time[i];
            // Relative 1e-15: a product of three factors, a few roundings.
            EXPECT_NEAR(out.y[i], raw.y[i] * factor, 1e-15 * std::fabs(raw.y[i] * factor)) << i;
            if (!c.expectSigma) continue;
            // The file's sigma is used unless Poisson is asked for explicitly, in which case it is
            // replaced by the count statistics.
            const double s = (c.fileSigma && c.sigma != SigmaSource::Poisson)
                                 ? fileSigma[i]
                                 : std::sqrt(std::max(raw.y[i], 1.0));
            EXPECT_NEAR(out.sigma[i], s * factor, 1e-15 * s * factor) << i;
        }
    }
}

// Factors that cannot normalise name the point: factors that are not
// positive, and factors that take the intensity out of the range of numbers.
TEST(ScanValues, RefusesFactorsThatCannotNormalise) {
    CRawScan raw;
    raw.x = {0.01, 0.02};
    raw.y = {5, 6};
    const struct {
        const char* name;
        // A pointer to member lets one table row overwrite a different column of the same raw
        // scan.
        Values CRawScan::*field;
        Values values;
        bool lines;
        const char* message;
    } cases[] = {
        {"attenuation",
         &CRawScan::attenuation,
         {1, 0},
         true,
         "t.dat:8: attenuation factor 0 is not a positive number"},
        {"monitor",
         &CRawScan::monitor,
         {1, 0},
         true,
         "t.dat:8: monitor 0 is not a positive number"},
        {"time",
         &CRawScan::time,
         {1, 0},
         false,
         "t.dat: element <intensities>, point 2: counting time 0 is not a positive number"},
        {"huge attenuation",
         &CRawScan::attenuation,
         {1, 1e308},
         true,
         "t.dat:8: the intensity 6 normalised by the factor 1e+308 leaves the range of numbers"},
        {"tiny monitor",
         &CRawScan::monitor,
         {1, 1e-308},
         false,
         "t.dat: element <intensities>, point 2: the intensity 6 normalised by the factor "
         "1e+308 leaves the range of numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan r = raw;
        r.*c.field = c.values;
        // With lines the message reads file:line; without them it reads file, then the where text,
        // then the 1-based point number.
        if (c.lines)
            r.lines = {7, 8};
        else
            r.where = "element <intensities>";
        CDataSet out;
        std::string error;
        // Default choices still divide by the file's time, which is why a zero time is refused
        // even though no time source is set.
        EXPECT_FALSE(FinishScan(r, CScanChoices(), "t.dat", &out, &error));
        EXPECT_EQ(error, c.message);
    }
}

// Rates back to counts: y t, unless a count leaves the range of numbers.
TEST(ScanValues, CountsFromRates) {
    CRawScan raw;
    raw.y = {1.5, 10};
    raw.time = {2, 4};
    // bad starts at a value no point has, so the test can see that the failing call overwrites it
    // with the 0-based index of the point whose count overflows.
    size_t bad = 99;
    ASSERT_TRUE(CountsFromRates(&raw, &bad));
    // Each rate is multiplied by its time: 1.5 * 2 = 3 and 10 * 4 = 40, and the scan is then
    // marked as counts.
    EXPECT_EQ(raw.y, (Values{3, 40}));
    EXPECT_TRUE(raw.counts);
    raw = CRawScan();
    raw.y = {1, 1e300, 2};
    raw.time = {1, 1e10, 1};
    EXPECT_FALSE(CountsFromRates(&raw, &bad));
    EXPECT_EQ(bad, 1u);
    EXPECT_EQ(raw.y[1], 1e300); // left as it was, for the message
    // After a failed conversion counts stays false, so the scan is still treated as rates.
    EXPECT_FALSE(raw.counts);
}

// The axis: q_z from an angle whenever a wavelength is known, the options'
// before the file's; the angle is kept.
TEST(ScanValues, AxisToQz) {
    CRawScan raw;
    raw.x = {0.2, 1.0, 3.0};
    raw.y = {1, 1, 1};
    // The two wavelengths differ, so each row can tell which one was used.
    const double fileLambda = 1.540598, optionLambda = 1.0;
    const struct {
        const char* name;
        AxisKind fileAxis, xUnit;
        double fileWavelength, optionWavelength;
        const char* quantity;
        const char* axis;
        double lambda; // 0: x stays as written
        double factor; // theta = factor * x
    } cases[] = {
        {"text default: q", AxisKind::Unknown, AxisKind::Unknown, 0, 0, "qz", "", 0, 0},
        {"2theta without a wavelength", AxisKind::Unknown, AxisKind::TwoTheta, 0, 0, "2theta",
         "2theta", 0, 0},
        {"2theta with the options'", AxisKind::Unknown, AxisKind::TwoTheta, 0, optionLambda, "qz",
         "2theta", optionLambda, 0.5},
        {"theta with the options'", AxisKind::Unknown, AxisKind::Theta, 0, optionLambda, "qz",
         "theta", optionLambda, 1.0},
        {"the file's 2theta and wavelength", AxisKind::TwoTheta, AxisKind::Unknown, fileLambda, 0,
         "qz", "2theta", fileLambda, 0.5},
        {"the options' wavelength first", AxisKind::TwoTheta, AxisKind::Unknown, fileLambda,
         optionLambda, "qz", "2theta", optionLambda, 0.5},
        {"another angle stays", AxisKind::Angle, AxisKind::Unknown, fileLambda, 0, "omega", "omega",
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan r = raw;
        r.axis = c.fileAxis;
        // Every row names the axis Omega, but only the Angle kind reports it, lower-cased, as both
        // quantity and axis.
        r.axisName = "Omega";
        r.wavelength = c.fileWavelength;
        CScanChoices choices;
        choices.xUnit = c.xUnit;
        choices.wavelength = c.optionWavelength;
        CDataSet out;
        std::string error;
        ASSERT_TRUE(FinishScan(r, choices, "t.dat", &out, &error)) << error;
        EXPECT_EQ(out.quantity, c.quantity);
        EXPECT_EQ(out.axis, c.axis);
        // fileWavelength reports the value read from the file even when the options' wavelength
        // was used for the conversion.
        EXPECT_EQ(out.fileWavelength, c.fileWavelength);
        if (c.lambda == 0.0) {
            EXPECT_EQ(out.x, raw.x);
            continue;
        }
        // The angle column keeps the raw x, so for 2theta it holds the doubled angle and not
        // theta.
        EXPECT_EQ(out.angle, raw.x);
        // The energy is derived from the wavelength used, hc divided by lambda, with the constant
        // in eV times angstrom.
        EXPECT_NEAR(out.energy, constants::kHcEvAngstrom / c.lambda, 1e-9);
        for (size_t i = 0; i < raw.x.size(); ++i) {
            // q_z = 4 pi sin(theta) / lambda, to a few roundings.
            const double q = 4.0 * M_PI * std::sin(c.factor * raw.x[i] * M_PI / 180.0) / c.lambda;
            EXPECT_NEAR(out.x[i], q, 1e-14 * q) << i;
            EXPECT_EQ(out.qz[i], out.x[i]);
        }
    }
}

// range and exclude keep the points of x (q_z after conversion) inside the
// range and outside every excluded interval, bounds included in both.
TEST(ScanValues, SelectsPoints) {
    // y is 10 x and sigma equals x, so every kept row can be checked against its own x.
    CRawScan raw;
    raw.x = {1, 2, 3, 4, 5, 6};
    raw.y = {10, 20, 30, 40, 50, 60};
    raw.sigma = {1, 2, 3, 4, 5, 6};
    const struct {
        const char* name;
        bool range;
        double lo, hi;
        std::vector<std::pair<double, double>> exclude;
        Values kept;
    } cases[] = {
        {"range with its bounds", true, 2, 5, {}, {2, 3, 4, 5}},
        {"exclude with its bounds", false, 0, 0, {{2, 3}, {6, 7}}, {1, 4, 5}},
        {"both", true, 2, 6, {{4.5, 5.5}}, {2, 3, 4, 6}},
        {"an empty interval", false, 0, 0, {{3.5, 3.5}}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScanChoices choices;
        choices.rangeGiven = c.range;
        choices.xMin = c.lo;
        choices.xMax = c.hi;
        choices.exclude = c.exclude;
        CDataSet out;
        std::string error;
        ASSERT_TRUE(FinishScan(raw, choices, "t.dat", &out, &error)) << error;
        EXPECT_TRUE(out.selected);
        // total counts the points read before selection and kept the points left after it.
        EXPECT_EQ(out.total, 6);
        EXPECT_EQ(out.kept, static_cast<int>(c.kept.size()));
        EXPECT_EQ(out.x, c.kept);
        ASSERT_EQ(out.y.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(out.y[i], 10 * c.kept[i]);
            EXPECT_EQ(out.sigma[i], c.kept[i]);
            EXPECT_EQ(out.qz[i], c.kept[i]);
        }
    }
    // A range from 7 to 8 leaves none of x = 1 ... 6, which is refused with a message naming the
    // count read.
    CScanChoices none;
    none.rangeGiven = true;
    none.xMin = 7;
    none.xMax = 8;
    CDataSet out;
    std::string error;
    EXPECT_FALSE(FinishScan(raw, none, "t.dat", &out, &error));
    EXPECT_EQ(error, "t.dat: no point of the 6 read is left by range and exclude (they apply to "
                     "x, which holds qz)");
}

// Unit names differ from quantity names: "q" is accepted here while "qz" is refused; a refused
// name must leave axis at Unknown.
TEST(ScanValues, AxisUnitNames) {
    const struct {
        const char* name;
        bool known;
        AxisKind axis;
    } cases[] = {{"q", true, AxisKind::Q},
                 {"theta", true, AxisKind::Theta},
                 {"2theta", true, AxisKind::TwoTheta},
                 {"qz", false, AxisKind::Unknown},
                 {"2Theta", false, AxisKind::Unknown},
                 {"", false, AxisKind::Unknown}};
    for (const auto& c : cases) {
        AxisKind axis = AxisKind::Unknown;
        EXPECT_EQ(ParseAxisUnit(c.name, &axis), c.known) << c.name;
        EXPECT_EQ(axis, c.axis) << c.name;
    }
}

} // namespace
