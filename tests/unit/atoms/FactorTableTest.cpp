#include "atoms/FactorTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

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
    ASSERT_TRUE(table.Load(path.c_str()));
    ASSERT_EQ(table.points.size(), 3);
    EXPECT_EQ(table.points[0].energy, 1.0);
    EXPECT_EQ(table.points[0].values[0], 10.0);
    EXPECT_EQ(table.points[0].values[1], -15.0);
    EXPECT_EQ(table.points[1].energy, 2.5);
    EXPECT_EQ(table.points[1].values[1], 30.0);
    EXPECT_EQ(table.points[2].values[1], 5.0); // last line without line feed
    EXPECT_EQ(table.points[2].values[2], 0.0); // slots beyond nValues stay 0
}

TEST(FactorTableLoad, RefusesBadFiles) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"comments_only", "# a\n# b\n"},      {"empty", ""},
        {"two_spaces", "1 2 3\n  \n4 5 6\n"}, {"last_value_missing", "1 2 3\n4 5\n"},
        {"not_a_number", "1 2 x\n"},
    };
    for (const Case& c : cases) {
        CFactorTable table(2);
        EXPECT_FALSE(table.Load(WriteFile(c.name, c.text).c_str())) << c.name;
    }
    CFactorTable table(2);
    EXPECT_FALSE(table.Load((::testing::TempDir() + "no_such_factor_file").c_str()));
}

TEST(FactorTableLoad, ReloadReplacesPointsAndCursor) {
    CFactorTable table(1);
    ASSERT_TRUE(table.Load(WriteFile("long", "1 1\n2 2\n3 3\n4 4\n5 5\n").c_str()));
    table.Interpolate(4.5);
    EXPECT_EQ(table.cursor, 4);
    ASSERT_TRUE(table.Load(WriteFile("short", "1 10\n2 20\n").c_str()));
    EXPECT_EQ(table.points.size(), 2);
    EXPECT_EQ(table.cursor, 0);
    EXPECT_DOUBLE_EQ(table.Interpolate(1.5).values[0], 15.0);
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

TEST(FactorTableInterpolate, CursorMovesBothWays) {
    CFactorTable table = TableOf({{1, 1}, {2, 4}, {3, 9}, {4, 16}});
    EXPECT_DOUBLE_EQ(table.Interpolate(3.5).values[0], 12.5);
    EXPECT_EQ(table.cursor, 3);
    EXPECT_DOUBLE_EQ(table.Interpolate(2.5).values[0], 6.5);
    EXPECT_EQ(table.cursor, 2);
    EXPECT_DOUBLE_EQ(table.Interpolate(1.5).values[0], 2.5);
    EXPECT_EQ(table.cursor, 1);
    // The same energies from a fresh table give the same values.
    for (double e : {2.5, 1.5, 3.5, 2.0, 3.0}) {
        CFactorTable fresh = TableOf({{1, 1}, {2, 4}, {3, 9}, {4, 16}});
        EXPECT_DOUBLE_EQ(table.Interpolate(e).values[0], fresh.Interpolate(e).values[0]) << e;
    }
}

TEST(FactorTableInterpolate, EqualEnergiesAreTheTwoSidesOfAnEdge) {
    CFactorTable table = TableOf({{1, 10}, {2, 20}, {2, 40}, {3, 30}});
    EXPECT_DOUBLE_EQ(table.Interpolate(1.5).values[0], 15.0);
    EXPECT_EQ(table.cursor, 1);
    // At 2 the two points of energy 2 are paired: no division by zero.
    const CFactorPoint at = table.Interpolate(2.0);
    EXPECT_EQ(at.values[0], 20.0);
    EXPECT_EQ(table.cursor, 2);
    // Just above the edge the upper side counts.
    EXPECT_DOUBLE_EQ(table.Interpolate(2.5).values[0], 35.0);
    // Coming back to the edge from above gives the same value as from below.
    EXPECT_EQ(table.Interpolate(2.0).values[0], 20.0);
    EXPECT_EQ(table.cursor, 2);
}

TEST(FactorTable, CopiesCarryPointsAndCursor) {
    CFactorTable table = TableOf({{1, 1}, {2, 4}, {3, 9}});
    table.Interpolate(2.5);
    CFactorTable copy(table);
    EXPECT_EQ(copy.cursor, 2);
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

TEST(FactorCacheDeathTest, MissingKeyIsFatal) {
    CFactorCache cache;
    EXPECT_EXIT(LookupFactors(cache, MakeText("matfactora7"), 100), ::testing::ExitedWithCode(1),
                "^Not found matfactora7\n$");
}
