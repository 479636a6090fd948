/*
 * Checks ParseXrdml, which reads one scan of an XRDML measurement text into a CRawScan holding the
 * axis, the positions, the intensities, per-point times and attenuation, the wavelength in
 * Angstrom and whether the intensities are counts. Document wraps a wavelength element, a scan
 * axis and the data-point elements in a minimal file, so the table tests can vary one element at a
 * time. Scans are numbered from 1, and 0 picks the only scan, which fails on a file with several.
 * On failure the parser returns false and writes one message: the name given by Parse, the line of
 * the offending element where one applies, and the reason.
 */
#include "data/XrdmlData.h"
#include "unit/data/Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessarin;
using tessarin::test::Fixture;

namespace {

using Values = std::vector<double>;

// Every error message starts with the name passed here, "m.xrdml", so the expected messages below
// depend on it; the scan number is forwarded unchanged.
bool Parse(const std::string& text, int scan, CRawScan* out, std::string* error) {
    return ParseXrdml(text.data(), text.size(), "m.xrdml", scan, out, error);
}

// A document with one scan of the given axis and data points.
std::string Document(const std::string& wavelength, const std::string& scanAxis,
                     const std::string& dataPoints) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\">\n"
           "<xrdMeasurement measurementType=\"Scan\">\n" +
           wavelength + "\n<scan appendNumber=\"0\" scanAxis=\"" + scanAxis +
           "\">\n<dataPoints>\n" + dataPoints +
           "\n</dataPoints>\n</scan>\n</xrdMeasurement>\n"
           "</xrdMeasurements>\n";
}

// The intended wavelength is "K-Alpha 1", so the expected wavelength everywhere is the kAlpha1
// value alone, 1.540598; kAlpha2, kBeta and the ratio are present but unused.
const char* const kCuAlpha1 =
    "<usedWavelength intended=\"K-Alpha 1\"><kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>"
    "<kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2><kBeta unit=\"Angstrom\">1.3922500</kBeta>"
    "<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1></usedWavelength>";

// Start 1 and end 2 are spread evenly over as many points as there are intensities, ends included:
// two intensities give x = {1, 2}, and the single-point case still expects {1}.
const char* const kTwoTheta =
    "<positions axis=\"2Theta\" unit=\"deg\"><startPosition>1</startPosition>"
    "<endPosition>2</endPosition></positions>";

// Reads the single scan of a fixture file with scan 0 and checks every field the parser fills.
TEST(XrdmlData, ReadsTheFixture) {
    const std::string text = Fixture("ta_film.xrdml");
    ASSERT_FALSE(text.empty());
    CRawScan scan;
    std::string error;
    ASSERT_TRUE(Parse(text, 0, &scan, &error)) << error;
    EXPECT_EQ(scan.axis, AxisKind::TwoTheta);
    EXPECT_EQ(scan.axisName, "2Theta");
    // Exact equality holds because the "K-Alpha 1" choice takes the number as written, with no
    // arithmetic.
    EXPECT_EQ(scan.wavelength, 1.5405980);
    EXPECT_TRUE(scan.counts);
    EXPECT_EQ(scan.y, (Values{1551, 1000, 40122, 18433, 9012, 0}));
    // The first two points carry an attenuation factor and the rest 1; y is still compared as the
    // file's numbers, so the factors are kept beside the counts rather than applied to them.
    EXPECT_EQ(scan.attenuation, (Values{98.2, 98.2, 1, 1, 1, 1}));
    EXPECT_EQ(scan.time, Values(6, 0.5));
    // Six points evenly from 0.2 to 0.7 degrees (to the rounding of the steps).
    ASSERT_EQ(scan.x.size(), 6u);
    // The expected value 0.2 + 0.1 * i and the parser's steps round differently, so an exact
    // comparison could fail by an ulp.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(scan.x[i], 0.2 + 0.1 * i, 1e-15);
    // The parser records which element the intensities were read from; here it is <intensities>
    // rather than <counts>.
    EXPECT_EQ(scan.where, "element <intensities>");
}

// What the elements may hold, one variation at a time.
TEST(XrdmlData, ReadsTheVariantsInstrumentsWrite) {
    // Empty time and attenuation vectors mean that the file gives no such element, not a vector of
    // ones.
    const struct {
        const char* name;
        std::string text;
        int scan;
        AxisKind axis;
        Values x, y, time, attenuation;
        double wavelength;
        bool counts;
    } cases[] = {
        {"listed positions, counts element",
         Document(kCuAlpha1, "2Theta",
                  "<positions axis=\"2Theta\" unit=\"deg\"><listPositions>1 1.5\n2</listPositions>"
                  "</positions><counts unit=\"counts\">3 4 5</counts>"),
         0,
         AxisKind::TwoTheta,
         {1, 1.5, 2},
         {3, 4, 5},
         {},
         {},
         1.540598,
         true},
        {"counts per second back to counts with the counting times",
         Document(kCuAlpha1, "Omega-2Theta",
                  std::string(kTwoTheta) + "<countingTimes unit=\"seconds\">2 4</countingTimes>"
                                           "<intensities unit=\"cps\">1.5 10</intensities>"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {3, 40},
         {2, 4},
         {},
         1.540598,
         true},
        {"counts per second without a time stay rates",
         Document(kCuAlpha1, "2Theta-Omega",
                  std::string(kTwoTheta) + "<intensities unit=\"cps\">1.5 10</intensities>"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {1.5, 10},
         {},
         {},
         1.540598,
         false},
        {"K-Alpha: the weighted mean of the doublet",
         Document("<usedWavelength intended=\"K-Alpha\"><kAlpha1 unit=\"Angstrom\">1.5</kAlpha1>"
                  "<kAlpha2 unit=\"Angstrom\">1.8</kAlpha2><ratioKAlpha2KAlpha1>0.5"
                  "</ratioKAlpha2KAlpha1></usedWavelength>",
                  "Gonio", std::string(kTwoTheta) + "<intensities>7 8</intensities>"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {7, 8},
         {},
         {},
         (1.5 + 0.5 * 1.8) / 1.5,
         true},
        {"K-Beta in nm",
         Document("<usedWavelength intended=\"K-Beta\"><kAlpha1 unit=\"nm\">0.154</kAlpha1>"
                  "<kBeta unit=\"nm\">0.139</kBeta></usedWavelength>",
                  "2Theta", std::string(kTwoTheta) + "<intensities>7 8</intensities>"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {7, 8},
         {},
         {},
         1.39,
         true},
        {"no wavelength",
         Document("", "2Theta", std::string(kTwoTheta) + "<intensities>7 8</intensities>"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {7, 8},
         {},
         {},
         0.0,
         true},
        {"a rocking curve: omega, the 2theta position fixed",
         Document(kCuAlpha1, "Omega",
                  "<positions axis=\"2Theta\" unit=\"deg\"><commonPosition>1</commonPosition>"
                  "</positions><positions axis=\"Omega\" unit=\"deg\"><startPosition>0.4"
                  "</startPosition><endPosition>0.6</endPosition></positions>"
                  "<commonCountingTime unit=\"seconds\">3</commonCountingTime>"
                  "<beamAttenuationFactors>1 2 1</beamAttenuationFactors>"
                  "<intensities>7 8 9</intensities>"),
         0,
         AxisKind::Angle,
         {0.4, 0.5, 0.6},
         {7, 8, 9},
         {3, 3, 3},
         {1, 2, 1},
         1.540598,
         true},
        {"a position in mm",
         Document(kCuAlpha1, "Z",
                  "<positions axis=\"Z\" unit=\"mm\"><listPositions>-1 1</listPositions>"
                  "</positions><intensities>7 8</intensities>"),
         0,
         AxisKind::Other,
         {-1, 1},
         {7, 8},
         {},
         {},
         1.540598,
         true},
        {"one point",
         Document(kCuAlpha1, "2Theta", std::string(kTwoTheta) + "<intensities>7</intensities>"),
         0,
         AxisKind::TwoTheta,
         {1},
         {7},
         {},
         {},
         1.540598,
         true},
        {"the second scan of the fixture",
         Fixture("two_scans.xrdml"),
         2,
         AxisKind::TwoTheta,
         {1, 2},
         {400, 36},
         {},
         {},
         (1.5405980 + 0.5 * 1.5444260) / 1.5,
         true},
    };
    // SCOPED_TRACE attaches the case name to every failure inside one pass, because the loop body
    // is shared by all cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan scan;
        std::string error;
        // ASSERT stops at the first case that fails to parse, because the field checks below would
        // otherwise read an unfilled scan.
        ASSERT_TRUE(Parse(c.text, c.scan, &scan, &error)) << error;
        EXPECT_EQ(scan.axis, c.axis);
        // The size is asserted before the loop indexes scan.x with the expected length.
        ASSERT_EQ(scan.x.size(), c.x.size());
        for (size_t i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(scan.x[i], c.x[i], 1e-15);
        // The expected counts are exact: cps times seconds gives 1.5 * 2 = 3 and 10 * 4 = 40, both
        // representable.
        EXPECT_EQ(scan.y, c.y);
        EXPECT_EQ(scan.time, c.time);
        EXPECT_EQ(scan.attenuation, c.attenuation);
        // A tolerance is needed because the K-Alpha mean (1.5 + 0.5 * 1.8) / 1.5 = 1.6 and the nm
        // conversion 0.139 * 10 = 1.39 need not come out exactly in floating point.
        EXPECT_NEAR(scan.wavelength, c.wavelength, 1e-15);
        EXPECT_EQ(scan.counts, c.counts);
    }
}

// Each case must fail, and the whole message is compared, so both the reason and its file and line
// prefix are fixed here.
TEST(XrdmlData, RefusesMalformedFiles) {
    // Two values, so a list of any other length, such as three positions or one attenuation
    // factor, disagrees with it.
    const std::string intensities = "<intensities>7 8</intensities>";
    const struct {
        std::string text;
        int scan;
        const char* message;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<a></b>", 0,
         "m.xrdml:3: not well-formed XML (Start-end tags mismatch)"},
        {"", 0, "m.xrdml:1: not well-formed XML (No document element found)"},
        {"<?xml version=\"1.0\"?>\n<html/>", 0,
         "m.xrdml:2: element <html>: the root element is not <xrdMeasurements> (not an XRDML "
         "file)"},
        {"<xrdMeasurements><xrdMeasurement/></xrdMeasurements>", 0,
         "m.xrdml: no <scan> element in an <xrdMeasurement>"},
        {Fixture("two_scans.xrdml"), 0, "m.xrdml: holds 2 scans; choose one with scan = 1 ... 2"},
        {Fixture("two_scans.xrdml"), 3, "m.xrdml: scan 3 asked for, but the file holds 2 scans"},
        {Fixture("ta_film.xrdml"), 2, "m.xrdml: scan 2 asked for, but the file holds 1 scan"},
        {Document(kCuAlpha1, "2Theta", kTwoTheta), 0,
         "m.xrdml:6: element <dataPoints>: neither <intensities> nor <counts>"},
        {Document(kCuAlpha1, "2Theta", std::string(kTwoTheta) + "<intensities>7 x</intensities>"),
         0, "m.xrdml:7: element <intensities>: value 2 'x' is not a number"},
        {Document(kCuAlpha1, "2Theta", std::string(kTwoTheta) + "<intensities>7 nan</intensities>"),
         0, "m.xrdml:7: element <intensities>: value 2 'nan' is not a finite number"},
        {Document(kCuAlpha1, "2Theta", std::string(kTwoTheta) + "<intensities> </intensities>"), 0,
         "m.xrdml:7: element <intensities>: holds no values"},
        {Document(kCuAlpha1, "2Theta",
                  std::string(kTwoTheta) + "<intensities unit=\"a.u.\">1</intensities>"),
         0, "m.xrdml:7: element <intensities>: unit 'a.u.', \"counts\" or \"cps\" expected"},
        {Document(kCuAlpha1, "2Theta", intensities), 0,
         "m.xrdml:6: element <dataPoints>: no <positions> of the axis '2Theta'"},
        {Document(kCuAlpha1, "Phi", std::string(kTwoTheta) + intensities), 0,
         "m.xrdml:6: element <dataPoints>: no <positions> of the axis 'Phi'"},
        {Document(kCuAlpha1, "2Theta",
                  "<positions axis=\"2Theta\" unit=\"deg\"><startPosition>1</startPosition>"
                  "</positions>" +
                      intensities),
         0,
         "m.xrdml:7: element <positions>: neither <listPositions>, nor <startPosition> and "
         "<endPosition>, nor <commonPosition>"},
        {Document(kCuAlpha1, "2Theta",
                  "<positions axis=\"2Theta\" unit=\"deg\"><listPositions>1 2 3</listPositions>"
                  "</positions>" +
                      intensities),
         0, "m.xrdml:7: element <listPositions>: holds 3 values, but <intensities> holds 2"},
        {Document(kCuAlpha1, "2Theta",
                  "<positions axis=\"2Theta\" unit=\"rad\"><listPositions>1 2</listPositions>"
                  "</positions>" +
                      intensities),
         0, "m.xrdml:7: element <positions>: unit 'rad', \"deg\" expected"},
        {Document(kCuAlpha1, "2Theta",
                  std::string(kTwoTheta) + "<commonCountingTime>1 2</commonCountingTime>" +
                      intensities),
         0, "m.xrdml:7: element <commonCountingTime>: holds 2 values, one number expected"},
        {Document(kCuAlpha1, "2Theta",
                  std::string(kTwoTheta) + "<commonCountingTime>0</commonCountingTime>" +
                      intensities),
         0, "m.xrdml:7: element <commonCountingTime>: counting time is not positive"},
        {Document(kCuAlpha1, "2Theta",
                  std::string(kTwoTheta) + "<beamAttenuationFactors>1</beamAttenuationFactors>" +
                      intensities),
         0,
         "m.xrdml:7: element <beamAttenuationFactors>: holds 1 values, but <intensities> "
         "holds 2"},
        {Document("<usedWavelength intended=\"K-Beta\"><kAlpha1>1.5</kAlpha1></usedWavelength>",
                  "2Theta", std::string(kTwoTheta) + intensities),
         0,
         "m.xrdml:4: element <usedWavelength>: no <kBeta> for the wavelength intended, "
         "'K-Beta'"},
        {Document("<usedWavelength><kAlpha1 unit=\"pm\">154</kAlpha1></usedWavelength>", "2Theta",
                  std::string(kTwoTheta) + intensities),
         0, "m.xrdml:4: element <kAlpha1>: unit 'pm', \"Angstrom\" or \"nm\" expected"},
        {Document("<usedWavelength><kAlpha1>-1</kAlpha1></usedWavelength>", "2Theta",
                  std::string(kTwoTheta) + intensities),
         0, "m.xrdml:4: element <kAlpha1>: wavelength -1 is not between 0 and 1000 Angstrom"},
        {Document(kCuAlpha1, "2Theta",
                  std::string(kTwoTheta) + "<commonCountingTime>1e300</commonCountingTime>"
                                           "<counts unit=\"cps\">1 1e10</counts>"),
         0,
         "m.xrdml:7: element <counts>: value 2 (1e+10 cps) times its counting time leaves the "
         "range of numbers"},
        {Document(kCuAlpha1, "2Theta",
                  "<positions axis=\"2Theta\" unit=\"deg\"><listPositions>1 2 3</listPositions>"
                  "</positions><counts>7 8</counts>"),
         0, "m.xrdml:7: element <listPositions>: holds 3 values, but <counts> holds 2"},
        {"<xrdMeasurements><xrdMeasurement><scan scanAxis=\"2Theta\"/></xrdMeasurement>"
         "</xrdMeasurements>",
         0, "m.xrdml:1: element <scan>: no <dataPoints>"},
        {"<xrdMeasurements><xrdMeasurement><scan><dataPoints>" + intensities +
             "</dataPoints></scan></xrdMeasurement></xrdMeasurements>",
         0, "m.xrdml:1: element <scan>: no scanAxis attribute"},
    };
    // The message also serves as the trace label, because these cases have no separate names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CRawScan scan;
        std::string error;
        // EXPECT rather than ASSERT, so that a case that wrongly parses still shows its empty or
        // different error on the next line.
        EXPECT_FALSE(Parse(c.text, c.scan, &scan, &error));
        // Compared as whole strings: a change in wording, element name or line breaks these tests.
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
