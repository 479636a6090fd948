// The fast sort order against the exchange sort it stands for, run step by
// step: ascending keys, and equal keys in exactly the order the exchanges
// leave them (scripts number atoms after a sort).
#include "ExchangeOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

// The exchange sort itself, n^2 steps.
std::vector<size_t> exchangeSortDirectly(const std::vector<double>& keys) {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = 0; j < order.size(); ++j)
            if (j != i && keys[order[j]] > keys[order[i]]) std::swap(order[i], order[j]);
    return order;
}

TEST(ExchangeSortOrder, SmallListsGiveTheOrderOfTheExchanges) {
    struct Case {
        std::vector<double> keys;
        std::vector<size_t> order;
    };
    // Worked through by hand. {1, 1, 0}: pass 0 and 1 exchange nothing
    // (0 is not larger); pass 2 exchanges place 2 with place 0 (1 > 0), then
    // the carried 1 (element 0) with nothing, as element 1 is not larger:
    // {0, 1b, 1a}. {1, 1, 2}: pass 0 carries 2 to place 0 and element 0 to
    // place 2: {2, 1b, 1a}; pass 1 puts 1b first: {1b, 2, 1a}; pass 2
    // exchanges 2 and 1a: {1b, 1a, 2}.
    const Case cases[] = {
        {{}, {}},
        {{5.0}, {0}},
        {{1.0, 1.0}, {0, 1}},
        {{2.0, 1.0}, {1, 0}},
        {{1.0, 1.0, 0.0}, {2, 1, 0}},
        {{1.0, 1.0, 2.0}, {1, 0, 2}},
        {{0.0, 1.0, 1.0}, {0, 1, 2}},
        {{1.0, 0.0, 1.0}, {1, 0, 2}},
        {{0.0, -0.0, 0.0}, {0, 1, 2}}, // -0 equals 0: nothing moves
        // The atoms of tests/slabgen/atoms/sort.cmd: A3 B1 C2 D1 E-1 F2 give
        // E D B C F A.
        {{3.0, 1.0, 2.0, 1.0, -1.0, 2.0}, {4, 3, 1, 2, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        EXPECT_EQ(exchangeSortOrder(c.keys), c.order);
        EXPECT_EQ(exchangeSortDirectly(c.keys), c.order); // the hand-worked order
    }
}

TEST(ExchangeSortOrder, MatchesTheExchangesOnRandomLists) {
    // Lists of many equal keys are where the order of equal keys is at
    // stake; few equal keys and all distinct ones check the plain sort.
    struct Spread {
        const char* name;
        int distinctKeys; // 0: all distinct
    };
    const Spread spreads[] = {{"one key", 1},   {"two keys", 2},         {"three keys", 3},
                              {"ten keys", 10}, {"a hundred keys", 100}, {"distinct", 0}};
    const size_t sizes[] = {1, 2, 3, 4, 7, 16, 100, 1000};
    std::mt19937_64 random(12345);
    for (const Spread& spread : spreads)
        for (size_t n : sizes)
            for (int trial = 0; trial < (n < 100 ? 40 : 3); ++trial) {
                std::vector<double> keys(n);
                for (double& key : keys) {
                    if (spread.distinctKeys == 0) {
                        key = std::uniform_real_distribution<double>(-5.0, 5.0)(random);
                    } else {
                        const auto k =
                            std::uniform_int_distribution<int>(0, spread.distinctKeys - 1)(random);
                        key = 0.25 * k;
                        // Zero of either sign: the same key.
                        if (k == 0 && (random() & 1)) key = -0.0;
                    }
                }
                SCOPED_TRACE(::testing::Message() << spread.name << ", " << n << " keys");
                ASSERT_EQ(exchangeSortOrder(keys), exchangeSortDirectly(keys));
            }
}

TEST(ExchangeSortOrder, SortsTheLargestAtomListAscending) {
    // 100000 keys (slabgen's most atoms) in 50 values, from a fixed seed.
    // Too long for the n^2 reference: the result must be a permutation with
    // ascending keys; the order of equal keys is checked above.
    const size_t n = 100000;
    std::mt19937_64 random(2024);
    std::vector<double> keys(n);
    for (double& key : keys)
        key = 0.5 * std::uniform_int_distribution<int>(-25, 24)(random);
    const std::vector<size_t> order = exchangeSortOrder(keys);
    ASSERT_EQ(order.size(), n);
    std::vector<bool> seen(n, false);
    for (size_t p = 0; p < n; ++p) {
        ASSERT_LT(order[p], n);
        ASSERT_FALSE(seen[order[p]]) << "element " << order[p] << " twice";
        seen[order[p]] = true;
        if (p > 0) {
            ASSERT_LE(keys[order[p - 1]], keys[order[p]]) << "at place " << p;
        }
    }
}

} // namespace
