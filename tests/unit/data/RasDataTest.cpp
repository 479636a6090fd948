/*
 * Tests ParseRas on RAS text, taken either from a fixture file or built by Scan, which wraps
 * header and data lines in the scan markers. Successful parses are checked for axis kind,
 * positions, intensities, attenuation, counting times, wavelength and the counts flag. Refusals
 * are checked by exact message; each message carries the name "m.ras" and, where one line is to
 * blame, that line's number. The scan argument picks a scan counted from 1, and 0 is accepted only
 * when the file holds one scan.
 */
#include "data/RasData.h"
#include "unit/data/Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessarin;
using tessarin::test::Fixture;

namespace {

using Values = std::vector<double>;

// The text is passed as pointer and size, and "m.ras" is the name every message starts with.
bool Parse(const std::string& text, int scan, CRawScan* out, std::string* error) {
    return ParseRas(text.data(), text.size(), "m.ras", scan, out, error);
}

// One scan: the header lines given, then the data lines.
std::string Scan(const std::string& header, const std::string& data) {
    return "*RAS_DATA_START\n*RAS_HEADER_START\n" + header + "*RAS_HEADER_END\n*RAS_INT_START\n" +
           data + "*RAS_INT_END\n*RAS_DATA_END\n";
}

// No wavelength unit line follows, so 1.540593 is taken as Angstrom. "deg" is the unit a 2theta
// axis requires.
const char* const kHeader = "*MEAS_SCAN_AXIS_X \"TwoThetaOmega\"\n"
                            "*MEAS_SCAN_UNIT_X \"deg\"\n"
                            "*HW_XG_WAVE_LENGTH_ALPHA1 \"1.540593\"\n";

TEST(RasData, ReadsTheFixture) {
    const std::string text = Fixture("ta_film.ras");
    // Fixture returns an empty string when the file cannot be read, so this stops the test with a
    // clear failure before the parse runs.
    ASSERT_FALSE(text.empty());
    CRawScan scan;
    std::string error;
    ASSERT_TRUE(Parse(text, 0, &scan, &error)) << error;
    EXPECT_EQ(scan.axis, AxisKind::TwoTheta);
    EXPECT_EQ(scan.axisName, "TwoThetaOmega");
    EXPECT_EQ(scan.wavelength, 1.540593);
    EXPECT_TRUE(scan.counts);
    EXPECT_EQ(scan.x, (Values{0.2, 0.3, 0.4, 0.5, 0.6, 0.7}));
    EXPECT_EQ(scan.y, (Values{1551, 1000, 40122, 18433, 9012, 0}));
    EXPECT_EQ(scan.attenuation, (Values{98.2, 98.2, 1, 1, 1, 1}));
    // A continuous scan at 0.2 deg/min with steps of 0.1 deg: 30 s a point.
    ASSERT_EQ(scan.time.size(), 6u);
    for (double t : scan.time)
        EXPECT_NEAR(t, 30.0, 1e-12);
    // lines holds the source line of each data point, 28 through 33 in the fixture, so messages
    // can point back into the file.
    EXPECT_EQ(scan.lines, (std::vector<int>{28, 29, 30, 31, 32, 33}));
}

TEST(RasData, ReadsTheVariantsInstrumentsWrite) {
    // cps values are multiplied by the counting time when one is known: 20.5 cps at 2 s gives 41.
    // Without a time they stay rates, and counts is false. A wavelength of 0.154 nm becomes 1.54
    // Angstrom. A third column gives attenuation. A first scan without RAS_DATA markers still
    // counts, so scan 2 picks the wrapped one.
    const struct {
        const char* name;
        std::string text;
        int scan;
        AxisKind axis;
        Values x, y, attenuation, time;
        double wavelength;
        bool counts;
    } cases[] = {
        {"two columns, no factors",
         Scan(kHeader, "1 10\n2 20\n"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {10, 20},
         {},
         {},
         1.540593,
         true},
        {"counts per second, step scan of 2 s a point",
         Scan(std::string(kHeader) + "*MEAS_SCAN_UNIT_Y \"cps\"\n*MEAS_SCAN_SPEED \"2\"\n"
                                     "*MEAS_SCAN_SPEED_UNIT \"sec\"\n",
              "1 10\n2 20.5\n"),
         0,
         AxisKind::TwoTheta,
         {1, 2},
         {20, 41},
         {},
         {2, 2},
         1.540593,
         true},
        {"counts per second without a time stay rates",
         Scan(std::string(kHeader) + "*MEAS_SCAN_UNIT_Y \"cps\"\n", "1 10\n"),
         0,
         AxisKind::TwoTheta,
         {1},
         {10},
         {},
         {},
         1.540593,
         false},
        {"an omega scan, wavelength in nm",
         Scan("*MEAS_SCAN_AXIS_X \"Omega\"\n*MEAS_SCAN_UNIT_X \"deg\"\n"
              "*HW_XG_WAVE_LENGTH_ALPHA1 \"0.154\"\n*HW_XG_WAVE_LENGTH_UNIT \"nm\"\n",
              "0.4 5 1\n0.5 6 2\n"),
         0,
         AxisKind::Angle,
         {0.4, 0.5},
         {5, 6},
         {1, 2},
         {},
         1.54,
         true},
        {"no header keywords",
         Scan("", "1 10\n"),
         0,
         AxisKind::Other,
         {1},
         {10},
         {},
         {},
         0.0,
         true},
        {"the second of two scans, CRLF line ends",
         "*RAS_HEADER_START\r\n*RAS_HEADER_END\r\n*RAS_INT_START\r\n1 2\r\n*RAS_INT_END\r\n" +
             Scan(kHeader, "3 4\r\n5 6\r\n"),
         2,
         AxisKind::TwoTheta,
         {3, 5},
         {4, 6},
         {},
         {},
         1.540593,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan scan;
        std::string error;
        ASSERT_TRUE(Parse(c.text, c.scan, &scan, &error)) << error;
        EXPECT_EQ(scan.axis, c.axis);
        EXPECT_EQ(scan.x, c.x);
        EXPECT_EQ(scan.y, c.y);
        EXPECT_EQ(scan.attenuation, c.attenuation);
        EXPECT_EQ(scan.time, c.time);
        // The tolerance allows for rounding in the nm to Angstrom conversion.
        EXPECT_NEAR(scan.wavelength, c.wavelength, 1e-15);
        EXPECT_EQ(scan.counts, c.counts);
    }
}

TEST(RasData, RefusesMalformedFiles) {
    const struct {
        std::string text;
        int scan;
        const char* message;
    } cases[] = {
        {"", 0, "m.ras: no scan (no *RAS_HEADER_START line)"},
        {"*RAS_DATA_START\n*RAS_DATA_END\n", 0, "m.ras: no scan (no *RAS_HEADER_START line)"},
        {"*RAS_HEADER_START\n*A \"1\"\n", 0, "m.ras: ends inside a scan (no *RAS_HEADER_END)"},
        {"*RAS_HEADER_START\n*RAS_HEADER_END\n*RAS_INT_START\n1 2\n", 0,
         "m.ras: ends inside a scan (no *RAS_INT_END)"},
        {"*RAS_INT_START\n1 2\n", 0, "m.ras:1: *RAS_INT_START without a scan header before it"},
        {"1 2\n", 0, "m.ras:1: a line outside a scan: '1 2'"},
        {"*RAS_HEADER_START\nkey 1\n", 0, "m.ras:2: a header line that is no *KEYWORD: 'key 1'"},
        {Scan(kHeader, "1 2\n3\n"), 0,
         "m.ras:9: 1 field; a data line holds the position, the intensity and optionally an "
         "attenuation factor: '3'"},
        {Scan(kHeader, "1 2 3 4\n"), 0,
         "m.ras:8: 4 fields; a data line holds the position, the intensity and optionally an "
         "attenuation factor: '1 2 3 4'"},
        {Scan(kHeader, "1 x\n"), 0, "m.ras:8: field 2 'x' is not a number"},
        {Scan(kHeader, "1 2 inf\n"), 0, "m.ras:8: field 3 'inf' is not a finite number"},
        {Scan(kHeader, "*RAS_DATA_START\n"), 0, "m.ras:8: *RAS_DATA_START inside a scan"},
        {Scan(kHeader, ""), 0, "m.ras:2: the scan holds no data lines"},
        {Scan(kHeader, "1 2\n") + Scan(kHeader, "1 2\n"), 0,
         "m.ras: holds 2 scans; choose one with scan = 1 ... 2"},
        {Scan(kHeader, "1 2\n"), 2, "m.ras: scan 2 asked for, but the file holds 1 scan"},
        {Scan("*HW_XG_WAVE_LENGTH_ALPHA1 \"Cu\"\n", "1 2\n"), 0,
         "m.ras:3: *HW_XG_WAVE_LENGTH_ALPHA1 'Cu' is not a number"},
        {Scan("*HW_XG_WAVE_LENGTH_ALPHA1 \"0\"\n", "1 2\n"), 0,
         "m.ras:3: wavelength 0 is not between 0 and 1000 Angstrom"},
        {Scan("*HW_XG_WAVE_LENGTH_ALPHA1 \"1.5\"\n*HW_XG_WAVE_LENGTH_UNIT \"pm\"\n", "1 2\n"), 0,
         "m.ras:2: *HW_XG_WAVE_LENGTH_UNIT 'pm', \"Angstrom\" or \"nm\" expected"},
        {Scan("*MEAS_SCAN_AXIS_X \"TwoTheta\"\n*MEAS_SCAN_UNIT_X \"rad\"\n", "1 2\n"), 0,
         "m.ras:2: *MEAS_SCAN_UNIT_X 'rad' for a 2theta axis, \"deg\" expected"},
        {Scan("*MEAS_SCAN_UNIT_Y \"a.u.\"\n", "1 2\n"), 0,
         "m.ras:2: *MEAS_SCAN_UNIT_Y 'a.u.', \"counts\" or \"cps\" expected"},
        {Scan("*MEAS_SCAN_UNIT_Y \"cps\"\n*MEAS_SCAN_SPEED \"1e300\"\n"
              "*MEAS_SCAN_SPEED_UNIT \"s\"\n",
              "1 2\n2 1e10\n"),
         0,
         "m.ras:9: the intensity 1e+10 cps times the counting time leaves the range of numbers"},
        {Scan("*MEAS_SCAN_SPEED \"fast\"\n", "1 2\n"), 0,
         "m.ras:3: *MEAS_SCAN_SPEED 'fast' is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CRawScan scan;
        std::string error;
        // Each case starts from a fresh scan and error, so a message cannot carry over from an
        // earlier case.
        EXPECT_FALSE(Parse(c.text, c.scan, &scan, &error));
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
