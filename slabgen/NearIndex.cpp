#include "NearIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// The grid spacing is a little wider than the tolerance so that rounding in
// the bucket coordinates can never put two near positions two buckets apart;
// bucket coordinates stay below a size where that rounding is far smaller
// than the margin.
constexpr double kSpacingMargin = 1.0 + 1e-6;
constexpr double kLargestBucket = 1e8;

} // namespace

size_t NearIndex::KeyHash::operator()(const Key& key) const {
    std::uint64_t h = static_cast<std::uint64_t>(key.i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(key.j) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(key.k) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
}

NearIndex::NearIndex(double tolerance)
    : tolerance_(tolerance), spacing_(tolerance * kSpacingMargin) {}

bool NearIndex::keyOf(const Vec3& r, Key& key) const {
    const double qx = std::floor(r.x / spacing_);
    const double qy = std::floor(r.y / spacing_);
    const double qz = std::floor(r.z / spacing_);
    // Written so that NaN fails the test too.
    if (!(std::fabs(qx) < kLargestBucket && std::fabs(qy) < kLargestBucket &&
          std::fabs(qz) < kLargestBucket))
        return false;
    key = {static_cast<std::int64_t>(qx), static_cast<std::int64_t>(qy),
           static_cast<std::int64_t>(qz)};
    return true;
}

void NearIndex::insert(int id, const Vec3& r) {
    if (!(tolerance_ > 0.0)) return; // nothing is ever near anything
    Key key;
    if (keyOf(r, key))
        buckets_[key].push_back({id, r});
    else
        outliers_.push_back({id, r});
}

void NearIndex::erase(int id, const Vec3& r) {
    if (!(tolerance_ > 0.0)) return;
    Key key;
    if (!keyOf(r, key)) {
        eraseId(outliers_, id);
        return;
    }
    auto found = buckets_.find(key);
    if (found == buckets_.end()) return;
    eraseId(found->second, id);
    if (found->second.empty()) buckets_.erase(found);
}

bool NearIndex::nearIn(const std::vector<Entry>& entries, const Vec3& r, double tolerance) {
    for (const Entry& e : entries)
        if (distance(e.r, r) < tolerance) return true;
    return false;
}

bool NearIndex::anyNear(const Vec3& r) const {
    if (!(tolerance_ > 0.0)) return false;
    if (nearIn(outliers_, r, tolerance_)) return true;
    Key key;
    if (!keyOf(r, key)) {
        // Too far out for the grid: compare with everything.
        for (const auto& bucket : buckets_)
            if (nearIn(bucket.second, r, tolerance_)) return true;
        return false;
    }
    // A near position differs by less than one spacing in each coordinate,
    // so its bucket is at most one step away along each axis.
    for (std::int64_t di = -1; di <= 1; ++di)
        for (std::int64_t dj = -1; dj <= 1; ++dj)
            for (std::int64_t dk = -1; dk <= 1; ++dk) {
                auto found = buckets_.find({key.i + di, key.j + dj, key.k + dk});
                if (found != buckets_.end() && nearIn(found->second, r, tolerance_)) return true;
            }
    return false;
}

void NearIndex::eraseId(std::vector<Entry>& entries, int id) {
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
        entries.end());
}
