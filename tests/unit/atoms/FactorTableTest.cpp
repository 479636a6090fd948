#include "atoms/FactorTable.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tessarin;

namespace {

// Writes `text` to a fresh file in the test temp folder and returns its path.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "factor_" + name;
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return path;
}

CFactorTable TableOf(std::initializer_list<std::pair<double, double>> points) {
    CFactorTable table(1);
    for (const auto& p : points) {
        CFactorPoint point;
        point.energy = p.first;
        point.values[0] = p.second;
        table.points.push_back(point);
    }
    return table;
}

} // namespace

TEST(FactorTableLoad, SkipsCommentsAndShortLinesAndIgnoresTrailingText) {
    const std::string path =
        WriteFile("ok", "# header\n\n\r\n1 10 -1.5e1 extra words\n2.5\t20  30\r\n# tail\n3 4 5");
    CFactorTable table(2);
    ASSERT_TRUE(table.Load(path.c_str()).ok());
    ASSERT_EQ(table.points.size(), 3);
    EXPECT_EQ(table.points[0].energy, 1.0);
    EXPECT_EQ(table.points[0].values[0], 10.0);
    EXPECT_EQ(table.points[0].values[1], -15.0);
    EXPECT_EQ(table.points[1].energy, 2.5);
    EXPECT_EQ(table.points[1].values[1], 30.0);
    EXPECT_EQ(table.points[2].values[1], 5.0); // last line without line feed
    EXPECT_EQ(table.points[2].values[2], 0.0); // slots beyond nValues stay 0
}

// Every refused table: the kind of fault, the line it names and the reason;
// the table is left empty.
TEST(FactorTableLoad, RefusesBadTablesNamingTheLine) {
    struct Case {
        const char* name;
        const char* text;
        CTableFault::Kind kind;
        int line;
        const char* reason;
    } cases[] = {
        {"comments_only", "# a\n# b\n", CTableFault::kNoData, 0, ""},
        {"empty", "", CTableFault::kNoData, 0, ""},
        {"two_spaces", "1 2 3\n  \n4 5 6\n", CTableFault::kBadLine, 2,
         "expected an energy and 2 numbers"},
        {"last_value_missing", "1 2 3\n4 5\n", CTableFault::kBadLine, 2,
         "expected an energy and 2 numbers"},
        {"not_a_number", "1 2 x\n", CTableFault::kBadLine, 1, "expected an energy and 2 numbers"},
        {"nan_energy", "nan 1 2\n", CTableFault::kBadLine, 1, "the energy is not a finite number"},
        {"inf_energy", "# c\n1 1 1\n-inf 1 2\n", CTableFault::kBadLine, 3,
         "the energy is not a finite number"},
        {"nan_value", "1 nan 2\n", CTableFault::kBadLine, 1, "value 1 is not a finite number"},
        {"overflowing_value", "1 2 1e999\n", CTableFault::kBadLine, 1,
         "value 2 is not a finite number"},
        {"descending", "300 1 1\n200 1 1\n100 1 1\n", CTableFault::kBadLine, 2,
         "energy 200 is below the previous energy 300"},
        {"three_at_one_energy", "1 1 1\n2 1 1\n2 2 2\n2 3 3\n", CTableFault::kBadLine, 4,
         "energy 2 is given a third time (two points at one energy are the two sides of an "
         "edge)"},
    };
    for (const Case& c : cases) {
        CFactorTable table(2);
        const CTableFault fault = table.Load(WriteFile(c.name, c.text).c_str());
        EXPECT_EQ(fault.kind, c.kind) << c.name;
        EXPECT_EQ(fault.line, c.line) << c.name;
        EXPECT_EQ(fault.reason, c.reason) << c.name;
        EXPECT_EQ(table.points.size(), 0) << c.name;
    }
    CFactorTable table(2);
    EXPECT_EQ(table.Load((::testing::TempDir() + "no_such_factor_file").c_str()).kind,
              CTableFault::kCannotOpen);
    EXPECT_EQ(table.Load(::testing::TempDir().c_str()).kind, CTableFault::kCannotOpen); // a folder
}

TEST(FactorTableLoad, FaultSuffixNamesTheLine) {
    CTableFault fault;
    EXPECT_EQ(fault.Suffix(), "");
    fault.kind = CTableFault::kCannotOpen;
    EXPECT_EQ(fault.Suffix(), "");
    fault.kind = CTableFault::kNoData;
    EXPECT_EQ(fault.Suffix(), ": no data line");
    fault.kind = CTableFault::kBadLine;
    fault.line = 7;
    fault.reason = "why";
    EXPECT_EQ(fault.Suffix(), ", line 7: why");
}

// The buffer loader reads the same lines as the file loader, including an
// embedded NUL (which ends the numbers of its line) and a last line without
// line feed.
TEST(FactorTableLoad, TextAndFileLoadersAgree) {
    const std::string texts[] = {
        "1 10 1\n2 20 2\n2 25 3\n4 30 4",
        std::string("1 1 1\n2 2\0 3\n", 13),
        "1 1 1\r\n3 3 3\r\n",
        "5 1 1\n4 1 1\n",
        "# only\n",
    };
    int n = 0;
    for (const std::string& text : texts) {
        const std::string path = ::testing::TempDir() + "factor_agree" + std::to_string(n++);
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        CFactorTable fromFile(2), fromText(2);
        const CTableFault a = fromFile.Load(path.c_str());
        const CTableFault b = fromText.LoadText(text.data(), text.size());
        EXPECT_EQ(a.kind, b.kind) << text;
        EXPECT_EQ(a.line, b.line) << text;
        EXPECT_EQ(a.reason, b.reason) << text;
        ASSERT_EQ(fromFile.points.size(), fromText.points.size()) << text;
        for (int i = 0; i < fromFile.points.size(); ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(fromFile.points[i].values[j], fromText.points[i].values[j]);
    }
}

TEST(FactorTableLoad, ReloadReplacesPoints) {
    CFactorTable table(1);
    ASSERT_TRUE(table.Load(WriteFile("long", "1 1\n2 2\n3 3\n4 4\n5 5\n").c_str()).ok());
    EXPECT_DOUBLE_EQ(table.Interpolate(4.5).values[0], 4.5);
    ASSERT_TRUE(table.Load(WriteFile("short", "1 10\n2 20\n").c_str()).ok());
    EXPECT_EQ(table.points.size(), 2);
    EXPECT_DOUBLE_EQ(table.Interpolate(1.5).values[0], 15.0);
    EXPECT_EQ(table.Interpolate(4.5).values[0], 0.0);
}

TEST(FactorTableInterpolate, HandValuesInsideAtAndOutsideTheRange) {
    CFactorTable table = TableOf({{1, 10}, {3, 30}});
    struct Case {
        double energy, value;
    } cases[] = {{2, 20}, {1, 10}, {3, 30}, {0.5, 0}, {4, 0}, {2.5, 25}};
    for (const Case& c : cases) {
        const CFactorPoint p = table.Interpolate(c.energy);
        EXPECT_DOUBLE_EQ(p.values[0], c.value) << c.energy;
        EXPECT_EQ(p.energy, c.energy);
    }
    EXPECT_EQ(table.Interpolate(NAN).values[0], 10.0); // NaN: the first point
    EXPECT_EQ(CFactorTable(3).Interpolate(2).values[0], 0.0);
}

// Lookups in any order give the value of the straight line through the two
// neighbouring points, compared with a linear scan written here.
TEST(FactorTableInterpolate, AnyOrderOfLookupsMatchesALinearScan) {
    CFactorTable table(1);
    for (int i = 0; i < 37; ++i) {
        CFactorPoint p;
        p.energy = 100.0 + i * i;
        p.values[0] = std::sin(0.3 * i) * 10;
        table.points.push_back(p);
    }
    for (double e = 1396; e >= 100; e -= 7.3) {
        int k = 1;
        while (table.points[k].energy < e)
            ++k;
        const CFactorPoint& a = table.points[k - 1];
        const CFactorPoint& b = table.points[k];
        const double want =
            a.values[0] + (e - a.energy) / (b.energy - a.energy) * (b.values[0] - a.values[0]);
        EXPECT_NEAR(table.Interpolate(e).values[0], want, 1e-12) << e;
    }
}

TEST(FactorTableInterpolate, EqualEnergiesAreTheTwoSidesOfAnEdge) {
    CFactorTable table = TableOf({{1, 10}, {2, 20}, {2, 40}, {3, 30}});
    EXPECT_DOUBLE_EQ(table.Interpolate(1.5).values[0], 15.0);
    // At 2 the first of the two points of energy 2 counts: no division by zero.
    EXPECT_EQ(table.Interpolate(2.0).values[0], 20.0);
    // Just above the edge the upper side counts.
    EXPECT_DOUBLE_EQ(table.Interpolate(2.5).values[0], 35.0);
    EXPECT_DOUBLE_EQ(table.Interpolate(1.999).values[0], 19.99);
    EXPECT_EQ(table.Interpolate(2.0).values[0], 20.0);
}

// Values chosen for log-log interpolation follow a power of the energy
// between two points exactly (v = E^-2.5 here, as f2 roughly does), the
// others stay linear; where a value is not positive, or at an edge of two
// equal energies, log-log falls back to the straight line.
TEST(FactorTableInterpolate, LogLogValuesFollowAPowerLaw) {
    CFactorTable table(3);
    const double energies[] = {1000, 2000, 2000, 4000};
    const double second[] = {1, 0, 2, 5}; // a zero at the lower side of the edge
    for (int i = 0; i < 4; ++i) {
        CFactorPoint p;
        p.energy = energies[i];
        p.values[0] = std::pow(energies[i], -2.5);
        p.values[1] = second[i];
        p.values[2] = std::pow(energies[i], -2.5);
        table.points.push_back(p);
    }
    table.logLogValues = (1u << 0) | (1u << 1);
    struct Case {
        double energy;
        double power;  // value 0: log-log, exact for a power law
        double second; // value 1: log-log where both sides are positive
    };
    const Case cases[] = {
        {1000, std::pow(1000, -2.5), 1},
        {1500, std::pow(1500, -2.5), 1 - 0.5}, // 0 above: linear
        {2000, std::pow(2000, -2.5), 0},       // the first of the edge pair
        {3000, std::pow(3000, -2.5), 2 * std::pow(2.5, std::log(1.5) / std::log(2.0))},
        {4000, std::pow(4000, -2.5), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        const CFactorPoint p = table.Interpolate(c.energy);
        EXPECT_NEAR(p.values[0], c.power, 1e-13 * c.power);
        EXPECT_NEAR(p.values[1], c.second, 1e-13 * c.second);
        // Value 2 is linear: a chord above the convex curve.
        const CFactorPoint& a = table.points[c.energy <= 2000 ? 0 : 2];
        const CFactorPoint& b = table.points[c.energy <= 2000 ? 1 : 3];
        const double chord = a.values[2] + (c.energy - a.energy) / (b.energy - a.energy) *
                                               (b.values[2] - a.values[2]);
        EXPECT_NEAR(p.values[2], chord, 1e-13 * chord);
    }
    EXPECT_GT(table.Interpolate(1500).values[2], 1.2 * std::pow(1500, -2.5));
    // The free functions agree with the table.
    EXPECT_NEAR(InterpolateLogLog(3000, 2000, 2, 4000, 5), cases[3].second, 1e-13);
    EXPECT_DOUBLE_EQ(InterpolateLogLog(3000, 2000, -2, 4000, 5), 1.5);
    EXPECT_DOUBLE_EQ(InterpolateLinear(3000, 2000, 2, 4000, 5), 3.5);
    EXPECT_EQ(InterpolateLogLog(2000, 2000, 2, 2000, 5), 2.0);
}

TEST(FactorTable, CopiesAreDeep) {
    CFactorTable table = TableOf({{1, 1}, {2, 4}, {3, 9}});
    CFactorTable copy(table);
    EXPECT_EQ(copy.nValues, 1);
    copy.points[0].values[0] = 100;
    EXPECT_EQ(table.points[0].values[0], 1.0); // deep copy
}

TEST(FactorCache, LookupCombinesPrimaryAndMagneticTables) {
    CFactorCache cache;
    CFactorData record;
    record.key = MakeText("magnetic");
    record.primary = TableOf({{1, 10}, {3, 30}});
    record.primary.nValues = 2;
    record.primary.points[0].values[1] = 1;
    record.primary.points[1].values[1] = 3;
    record.secondary = TableOf({{2, 100}, {4, 300}});
    record.secondary.nValues = 2;
    record.secondary.points[0].values[1] = -1;
    record.secondary.points[1].values[1] = -3;
    cache.push_back(record);
    CFactorData other;
    other.key = MakeText("magnet"); // a prefix is not a match
    cache.push_back(other);

    const CFactorPoint p = LookupFactors(cache, MakeText("magnetic"), 2.5);
    EXPECT_DOUBLE_EQ(p.values[0], 25);
    EXPECT_DOUBLE_EQ(p.values[1], 2.5);
    EXPECT_DOUBLE_EQ(p.values[2], 150);
    EXPECT_DOUBLE_EQ(p.values[3], -1.5);
    // Below the magnetic table's range its values are 0.
    EXPECT_EQ(LookupFactors(cache, MakeText("magnetic"), 1.5).values[2], 0.0);
    EXPECT_EQ(FindFactorData(cache, "magnet"), &cache[1]);
    EXPECT_EQ(FindFactorData(cache, "magneti"), nullptr);
}

TEST(FactorCache, MissingKeyIsAnError) {
    CFactorCache cache;
    EXPECT_ERROR(LookupFactors(cache, MakeText("matfactora7"), 100), "^Not found matfactora7\n$");
}
