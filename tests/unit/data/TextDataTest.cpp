/*
 * Checks ParseDataText on plain column text. The tests cover which lines count as data, how fields
 * are split by blanks, tabs and commas, and which columns fill x, y, sigma, resolution, monitor
 * and time. They also fix the exact message for each bad line. Choose builds a CDataColumns of
 * 1-based column numbers in which 0 leaves an optional column out. A default CDataColumns reads 2
 * to 4 fields in the order x, y, sigma, resolution. GoodCase and BadCase rows are parsed one by
 * one, and lines must hold the 1-based source line of every data point.
 */
#include "data/TextData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessarin;

namespace {

using Values = std::vector<double>;

// Column numbers are 1-based; 0 omits sigma or resolution, while an x of 0 is refused as an
// invalid column choice.
CDataColumns Choose(int x, int y, int sigma, int resolution) {
    CDataColumns c;
    c.x = x;
    c.y = y;
    c.sigma = sigma;
    c.resolution = resolution;
    return c;
}

struct GoodCase {
    const char* name;
    std::string text;
    CDataColumns columns;
    Values x, y, sigma, resolution;
    // The expected source line of each data point, counting header, comment and blank lines.
    std::vector<int> lines;
};

TEST(TextData, ReadsTheFormatsUsersWrite) {
    const CDataColumns automatic;
    const GoodCase cases[] = {
        {"blank-separated pairs",
         "0.01 1\n0.02   0.5\n",
         automatic,
         {0.01, 0.02},
         {1, 0.5},
         {},
         {},
         {1, 2}},
        {"tabs, sigma column",
         "1\t2\t0.5\n3\t4\t0.25\n",
         automatic,
         {1, 3},
         {2, 4},
         {0.5, 0.25},
         {},
         {1, 2}},
        {"commas with blanks, four columns",
         "1, 2, 0.5, 0.01\n3 ,4 ,0.25 ,0\n",
         automatic,
         {1, 3},
         {2, 4},
         {0.5, 0.25},
         {0.01, 0},
         {1, 2}},
        {"header lines, comments and blank lines",
         "# measured 2026\nq R\n\n# q in 1/A\n1 2\n\n3 4 # last\n",
         automatic,
         {1, 3},
         {2, 4},
         {},
         {},
         {5, 7}},
        {"csv header", "q,R,dR\n1,2,3\n", automatic, {1}, {2}, {3}, {}, {2}},
        // Instruments start their comment lines with ';', '!' or '%'; such a
        // line is skipped after the first data line too.
        {"comment lines of instruments",
         "; XRR scan\n! 2theta counts\n% sample S12\n1 2\n  ; attenuator out\n!\n%x\n3 4\n",
         automatic,
         {1, 3},
         {2, 4},
         {},
         {},
         {4, 8}},
        // A comma between digits separates fields in a line of one word
        // (nothing but commas separate its fields).
        {"commas between digits, no blanks",
         "0,0100,9\n2,3e-2,1e1\n",
         automatic,
         {0, 2},
         {100, 0.03},
         {9, 10},
         {},
         {1, 2}},
        {"commas before tabs", "1,\t2\n", automatic, {1}, {2}, {}, {}, {1}},
        {"line ends: CRLF, CR, none at the end",
         "q R\r\n1 2\r3 4\r\n5 6",
         automatic,
         {1, 3, 5},
         {2, 4, 6},
         {},
         {},
         {2, 3, 4}},
        {"byte order mark", "\xEF\xBB\xBFq R\n1 2\n", automatic, {1}, {2}, {}, {}, {2}},
        {"number forms",
         "+1 -2e-3\n.5 5.\n1E2 -0\n",
         automatic,
         {1, 0.5, 100},
         {-2e-3, 5, -0},
         {},
         {},
         {1, 2, 3}},
        {"negative and zero y are data", "1 -3\n2 0\n", automatic, {1, 2}, {-3, 0}, {}, {}, {1, 2}},
        {"chosen columns from six, text in the others",
         "a 1 b 2 0.1 c\nd 3 e 4 0.2 f\n",
         Choose(2, 4, 5, 0),
         {1, 3},
         {2, 4},
         {0.1, 0.2},
         {},
         {1, 2}},
        {"chosen columns without sigma from a four-column file",
         "1 2 3 4\n",
         Choose(1, 2, 0, 0),
         {1},
         {2},
         {},
         {},
         {1}},
        {"columns in another order",
         "2 0.5 1 0.1\n",
         Choose(3, 1, 4, 2),
         {1},
         {2},
         {0.1},
         {0.5},
         {1}},
    };
    // Each row is parsed into a fresh CRawScan, so no column carries over from the row before.
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRawScan data;
        std::string error;
        ASSERT_TRUE(ParseDataText(c.text.data(), c.text.size(), "t.dat", c.columns, &data, &error))
            << error;
        EXPECT_EQ(data.x, c.x);
        EXPECT_EQ(data.y, c.y);
        EXPECT_EQ(data.sigma, c.sigma);
        EXPECT_EQ(data.resolution, c.resolution);
        EXPECT_EQ(data.lines, c.lines);
    }
}

struct BadCase {
    std::string text;
    CDataColumns columns;
    const char* message;
};

TEST(TextData, BadLinesNameFileAndLine) {
    const CDataColumns automatic;
    const BadCase cases[] = {
        {"1 2\n3\n", automatic, "t.dat:2: 1 field, but the first data line (line 1) has 2"},
        {"q R\n1 2 3\n4 5\n", automatic,
         "t.dat:3: 2 fields, but the first data line (line 2) has 3"},
        {"1 abc\n", automatic, "t.dat:1: field 2 'abc' is not a number"},
        {"q R\n1 2\nx y\n", automatic, "t.dat:3: field 1 'x' is not a number"},
        {"1 2\n+-1 2\n", automatic, "t.dat:2: field 1 '+-1' is not a number"},
        {"1 2\n0x10 2\n", automatic, "t.dat:2: field 1 '0x10' is not a number"},
        {"1 2\n1.2.3 2\n", automatic, "t.dat:2: field 1 '1.2.3' is not a number"},
        {"1 nan\n", automatic, "t.dat:1: field 2 'nan' is not a finite number"},
        {"1 2\n-inf 2\n", automatic, "t.dat:2: field 1 '-inf' is not a finite number"},
        {"1 1e999\n", automatic, "t.dat:1: field 2 '1e999' is out of the range of numbers"},
        {"1 2 0\n", automatic, "t.dat:1: sigma '0' (field 3) is not positive"},
        {"1 2 1\n1 2 -1e-3\n", automatic, "t.dat:2: sigma '-1e-3' (field 3) is not positive"},
        {"1 2 1 -0.5\n", automatic, "t.dat:1: resolution '-0.5' (field 4) is negative"},
        {"1,,2\n", automatic,
         "t.dat:1: empty field 2 (two separating commas, or a comma at the start or end of the "
         "line)"},
        {",1,2\n", automatic,
         "t.dat:1: empty field 1 (two separating commas, or a comma at the start or end of the "
         "line)"},
        {"1,2, \n", automatic,
         "t.dat:1: empty field 3 (two separating commas, or a comma at the start or end of the "
         "line)"},
        {"1 2 3 4 5\n", automatic,
         "t.dat:1: 5 fields; without a column choice a data line has 2 to 4 fields (x, y, sigma, "
         "resolution)"},
        {"q R\n1\n", automatic, "t.dat:2: 1 field; a data line needs at least x and y"},
        {"1 2 3\n", Choose(1, 5, 0, 0),
         "t.dat:1: column 5 is chosen for y, but the line has 3 fields"},
        {"1 2 3\n", Choose(1, 2, 0, 4),
         "t.dat:1: column 4 is chosen for resolution, but the line has 3 fields"},
        {"", automatic, "t.dat: no data lines"},
        {"# only comments\nq R\n\n", automatic, "t.dat: no data lines"},
        {"1 2\n1 \x01\x02" + std::string(30, 'z') + "\n", automatic,
         "t.dat:2: field 2 '??zzzzzzzzzzzzzzzzzzzzzz...' is not a number"},
        {std::string("1 2\n1 2\0\n", 9), automatic, "t.dat:2: field 2 '2?' is not a number"},
        {"", Choose(0, 2, 0, 0), "t.dat: invalid column choice"},
        // Decimal commas are refused, not read as two fields each.
        {"0,0100\t9,50e-01\n", automatic,
         "t.dat:1: field 1 '0,0100' holds a decimal comma, which is not read: write numbers with "
         "a decimal point ('0.0100')"},
        {"q;R\n0,01;0,95\n", automatic,
         "t.dat:2: field 1 '0,01' holds a decimal comma, which is not read: write numbers with a "
         "decimal point ('0.01')"},
        {"1 2\n3 4,5\n", automatic,
         "t.dat:2: field 2 '4,5' holds a decimal comma, which is not read: write numbers with a "
         "decimal point ('4.5')"},
        {"1 2\n3 1,234,5\n", automatic,
         "t.dat:2: field 2 '1,234,5' holds a decimal comma, which is not read: write numbers with "
         "a decimal point"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        CRawScan data;
        std::string error;
        EXPECT_FALSE(
            ParseDataText(c.text.data(), c.text.size(), "t.dat", c.columns, &data, &error));
        EXPECT_EQ(error, c.message);
    }
}

// The monitor and counting-time columns are read only when chosen, and must
// be positive.
TEST(TextData, MonitorAndTimeColumns) {
    // The monitor and time columns are read only because they are chosen here; the header line of
    // words is skipped.
    CDataColumns columns = Choose(1, 2, 0, 0);
    columns.monitor = 4;
    columns.time = 3;
    const std::string text = "2theta counts seconds monitor\n0.2 1551 0.5 1e5\n0.3 1000 1 99870\n";
    CRawScan data;
    std::string error;
    ASSERT_TRUE(ParseDataText(text.data(), text.size(), "t.dat", columns, &data, &error)) << error;
    EXPECT_EQ(data.monitor, (Values{1e5, 99870}));
    EXPECT_EQ(data.time, (Values{0.5, 1}));
    EXPECT_EQ(data.y, (Values{1551, 1000}));

    const struct {
        std::string text;
        const char* message;
    } bad[] = {{"1 2 0.5 0\n", "t.dat:1: monitor '0' (field 4) is not positive"},
               {"1 2 -1 5\n", "t.dat:1: time '-1' (field 3) is not positive"},
               {"1 2 x 5\n", "t.dat:1: field 3 'x' is not a number"},
               {"1 2 3\n", "t.dat:1: column 4 is chosen for monitor, but the line has 3 fields"}};
    // data and error are reused across the failing parses; only the message is compared.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ParseDataText(c.text.data(), c.text.size(), "t.dat", columns, &data, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(TextData, FieldAndRowLimits) {
    // wide has one field more than kMaxDataFields, the smallest count that must be refused.
    std::string wide = "1";
    for (int i = 1; i <= limits::kMaxDataFields; ++i)
        wide += " 1";
    CRawScan data;
    std::string error;
    EXPECT_FALSE(
        ParseDataText(wide.data(), wide.size(), "t.dat", Choose(1, 2, 0, 0), &data, &error));
    EXPECT_EQ(error, "t.dat:1: more than 100 fields");

    std::string rows;
    // Exactly kMaxDataRows lines are accepted, and one line more is refused.
    for (int i = 0; i < limits::kMaxDataRows; ++i)
        rows += "1 2\n";
    ASSERT_TRUE(ParseDataText(rows.data(), rows.size(), "t.dat", CDataColumns(), &data, &error))
        << error;
    EXPECT_EQ(data.y.size(), static_cast<size_t>(limits::kMaxDataRows));
    rows += "1 2\n";
    EXPECT_FALSE(ParseDataText(rows.data(), rows.size(), "t.dat", CDataColumns(), &data, &error));
    EXPECT_EQ(error, "t.dat: more than 2000000 data lines");
}

} // namespace
