/*
 * Checks ParseSpec on SPEC-format text. The parser takes the chosen scan's #S, #T and #L lines and
 * its data lines and fills a CRawScan, picking counters by name or by default. The Parse helper
 * fixes the file name that starts every message. Choice fills a CSpecChoice in which scan 0 and
 * empty counter names leave the choice to the parser. The tests read a fixture holding two scans,
 * small hand-written files, and malformed input whose error text must match exactly.
 */
#include "data/SpecData.h"
#include "unit/data/Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessarin;
using tessarin::test::Fixture;

namespace {

using Values = std::vector<double>;

bool Parse(const std::string& text, const CSpecChoice& choice, CRawScan* out, std::string* error) {
    return ParseSpec(text.data(), text.size(), "m.spec", choice, out, error);
}

// Scan 0 means no scan was chosen: it is accepted when the text holds one scan and refused for the
// two-scan fixture.
CSpecChoice Choice(int scan, const char* x = "", const char* y = "", const char* monitor = "",
                   const char* time = "", const char* sigma = "") {
    CSpecChoice c;
    c.scan = scan;
    c.x = x;
    c.y = y;
    c.monitor = monitor;
    c.time = time;
    c.sigma = sigma;
    return c;
}

TEST(SpecData, ReadsTheFixture) {
    const std::string text = Fixture("ta_film.spec");
    ASSERT_FALSE(text.empty());
    CRawScan scan;
    std::string error;
    // The scan's defaults: the first counter is x, the last y, #T the time.
    ASSERT_TRUE(Parse(text, Choice(12), &scan, &error)) << error;
    // The axis kind stays Unknown although the counter is named Two Theta, so the name alone does
    // not set the kind.
    EXPECT_EQ(scan.axis, AxisKind::Unknown);
    EXPECT_EQ(scan.axisName, "Two Theta");
    EXPECT_TRUE(scan.counts);
    EXPECT_EQ(scan.x, (Values{0.2, 0.3, 0.4, 0.5, 0.6, 0.7}));
    EXPECT_EQ(scan.y, (Values{1551, 1000, 40122, 18433, 9012, 0}));
    // The scan's single #T value is repeated once for each of its six points.
    EXPECT_EQ(scan.time, Values(6, 0.5));
    EXPECT_TRUE(scan.monitor.empty());
    // The MCA line and its continuation between the first two points are
    // skipped.
    EXPECT_EQ(scan.lines, (std::vector<int>{27, 30, 31, 32, 33, 34}));

    // Counters by name.
    ASSERT_TRUE(Parse(text, Choice(12, "Theta", "det", "mon", "Seconds"), &scan, &error)) << error;
    EXPECT_EQ(scan.axisName, "Theta");
    EXPECT_EQ(scan.x, (Values{0.1, 0.15, 0.2, 0.25, 0.3, 0.35}));
    EXPECT_EQ(scan.monitor, (Values{100230, 99870, 100010, 99950, 100120, 100040}));
    EXPECT_EQ(scan.time, Values(6, 0.5));

    // The other scan in the same fixture is read independently of scan 12.
    ASSERT_TRUE(Parse(text, Choice(11), &scan, &error)) << error;
    EXPECT_EQ(scan.y, (Values{5012, 4433, 3001}));
}

TEST(SpecData, CounterNamesAndScans) {
    const struct {
        const char* name;
        std::string text;
        CSpecChoice choice;
        Values x, y, sigma, time;
    } cases[] = {
        {"the only scan, single blanks between names",
         "#S 1 ascan\n#L th det\n0.1 5\n0.2 6\n",
         Choice(0),
         {0.1, 0.2},
         {5, 6},
         {},
         {}},
        {"tabs and a monitor preset (#T below 0: no time)",
         "#S 3 ascan\n#T -1000  (mon)\n#L th\tmon\tdet\n0.1\t1000\t5\n",
         Choice(3),
         {0.1},
         {5},
         {},
         {}},
        {"a sigma counter",
         "#S 1\n#L th  det  err\n1 2 0.5\n",
         Choice(1, "", "det", "", "", "err"),
         {1},
         {2},
         {0.5},
         {}},
        {"comment lines inside the data, a blank line at the end",
         "#S 1\n#L a  b\n1 2\n#C paused\n3 4\n\n\n",
         Choice(0),
         {1, 3},
         {2, 4},
         {},
         {}},
        {"data of the scan chosen only",
         "#S 1\n#L a  b\n1 2\n#S 2\n#L a  b\n5 6\n7 8\n",
         Choice(2),
         {5, 7},
         {6, 8},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan scan;
        std::string error;
        ASSERT_TRUE(Parse(c.text, c.choice, &scan, &error)) << error;
        EXPECT_EQ(scan.x, c.x);
        EXPECT_EQ(scan.y, c.y);
        EXPECT_EQ(scan.sigma, c.sigma);
        EXPECT_EQ(scan.time, c.time);
    }
}

TEST(SpecData, RefusesMalformedFiles) {
    const std::string fixture = Fixture("ta_film.spec");
    const struct {
        std::string text;
        CSpecChoice choice;
        const char* message;
    } cases[] = {
        {"", Choice(0), "m.spec: no scan (no #S line)"},
        {"#F x\n#C only a header\n", Choice(0), "m.spec: no scan (no #S line)"},
        {"1 2\n", Choice(0), "m.spec:1: a data line before the first #S line"},
        {"#S 1\n1 2\n", Choice(0), "m.spec:2: a data line before the #L line of scan 1"},
        {"#S x\n", Choice(0), "m.spec:1: #S without a scan number"},
        {"#S 1e30\n", Choice(0), "m.spec:1: #S without a scan number"},
        {"#S 2.5\n", Choice(0), "m.spec:1: #S without a scan number"},
        {"#S 1\n#L a  b\n#L a  b\n", Choice(0), "m.spec:3: a second #L line in scan 1"},
        {"#S 1\n#T fast\n", Choice(0), "m.spec:2: #T without a counting time"},
        {"#S 1\n#L a  b\n1 2 3\n", Choice(0),
         "m.spec:3: 3 fields, but #L (line 2) names 2 counters"},
        {"#S 1\n#L a  b\n1 x\n", Choice(0), "m.spec:3: field 2 'x' is not a number"},
        {"#S 1\n#L a  b\n1 2\n\n3 4\n", Choice(0),
         "m.spec:5: a data line after the blank line that ended the data of scan 1"},
        {"#S 1\n#L a  b\n", Choice(0), "m.spec:1: scan 1 holds no data lines"},
        {fixture, Choice(0), "m.spec: holds 2 scans (#S 11, 12); choose one with scan = n"},
        {fixture, Choice(13), "m.spec: no scan #S 13"},
        {"#S 4\n#L a  b\n1 2\n#S 4\n#L a  b\n1 2\n", Choice(4),
         "m.spec:4: scan 4 again (first on line 1)"},
        {fixture, Choice(12, "TwoTheta"),
         "m.spec:25: scan 12 has no counter 'TwoTheta' (its counters: 'Two Theta', 'Theta', "
         "'Seconds', 'mon', 'det')"},
        {fixture, Choice(12, "", "", "monitor"),
         "m.spec:25: scan 12 has no counter 'monitor' (its counters: 'Two Theta', 'Theta', "
         "'Seconds', 'mon', 'det')"},
        {"#S 1\n#L a  b  e\n1 2 0\n", Choice(1, "", "b", "", "", "e"),
         "m.spec:3: sigma 0 (counter 'e') is not positive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CRawScan scan;
        std::string error;
        EXPECT_FALSE(Parse(c.text, c.choice, &scan, &error));
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
