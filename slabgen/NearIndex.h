// Finding atoms near a position quickly: atoms are kept in buckets of a
// grid whose spacing is (just above) the tolerance, so only 27 buckets need
// a look.
#pragma once

#include "Vec3.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class NearIndex {
public:
    // Two positions are near when their distance is strictly below tolerance.
    explicit NearIndex(double tolerance);

    void insert(int id, const Vec3& r);
    void erase(int id, const Vec3& r);

    // Whether any inserted position is near r.
    bool anyNear(const Vec3& r) const;

private:
    struct Key {
        std::int64_t i, j, k;
        bool operator==(const Key& o) const { return i == o.i && j == o.j && k == o.k; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        int id;
        Vec3 r;
    };

    // False when r is too far out (or not finite) for a grid bucket.
    bool keyOf(const Vec3& r, Key& key) const;
    static void eraseId(std::vector<Entry>& entries, int id);
    static bool nearIn(const std::vector<Entry>& entries, const Vec3& r, double tolerance);

    double tolerance_;
    double spacing_; // grid spacing, a little above the tolerance
    std::unordered_map<Key, std::vector<Entry>, KeyHash> buckets_;
    std::vector<Entry> outliers_; // positions without a bucket, always searched
};
