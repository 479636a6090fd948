#include "CubicEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace {

// A position's coordinate along the axis and its two coordinates across it.
struct Seen {
    double along, across1, across2;
};

Seen seenAlong(const Vec3& r, Axis axis) {
    switch (axis) {
    case Axis::X:
        return {r.x, r.y, r.z};
    case Axis::Y:
        return {r.y, r.x, r.z};
    case Axis::Z:
        break;
    }
    return {r.z, r.x, r.y};
}

// Columns are a little wider than the tolerance, so that rounding in the
// column numbers can never put two lined-up atoms two columns apart: column
// numbers stay below 2^40, where the rounding of two quotients (together
// below 2 * 2^40 * 2^-53 = 2.4e-4) is smaller than the margin. So a tolerance far
// below the size of the coordinates (atomdistance 1e-300) gives columns
// 2^-40 of the largest coordinate wide, or the smallest normal double, and
// the exact test sorts out the atoms of a column.
constexpr double kWidthMargin = 1.0 + 1e-3;
constexpr double kMostColumns = 1099511627776.0; // 2^40

struct Entry {
    std::int64_t column1, column2;
    double along;
    size_t atom;
};

bool lessByColumn(const Entry& e, const Entry& f) {
    return std::tie(e.column1, e.column2) < std::tie(f.column1, f.column2);
}

bool lessByColumnAndAlong(const Entry& e, const Entry& f) {
    return std::tie(e.column1, e.column2, e.along) < std::tie(f.column1, f.column2, f.along);
}

// Entries [begin, end) of one column; `cursor` is the first at or above the
// position looked from (which only grows, as the atoms of a column are
// taken in ascending order along the axis).
struct Column {
    size_t begin, end, cursor;
};

} // namespace

double cubicEdge(const std::vector<Atom>& atoms, Axis axis, double tolerance) {
    // Nothing is closer than a tolerance of zero or below.
    if (!(tolerance > 0.0)) return 0.0;
    std::vector<Seen> seen;
    seen.reserve(atoms.size());
    double largest = 0.0;
    for (const Atom& atom : atoms) {
        seen.push_back(seenAlong(atom.r, axis));
        largest =
            std::max({largest, std::fabs(seen.back().across1), std::fabs(seen.back().across2)});
    }
    // An infinite width (a tolerance near the largest double) puts every
    // atom in column 0, which is still correct.
    const double width = std::max(
        {tolerance * kWidthMargin, largest / kMostColumns, std::numeric_limits<double>::min()});

    std::vector<Entry> entries;
    entries.reserve(atoms.size());
    for (size_t i = 0; i < seen.size(); ++i)
        entries.push_back({static_cast<std::int64_t>(std::floor(seen[i].across1 / width)),
                           static_cast<std::int64_t>(std::floor(seen[i].across2 / width)),
                           seen[i].along, i});
    std::sort(entries.begin(), entries.end(), lessByColumnAndAlong);

    double edge = 0.0;
    std::vector<Column> near;
    for (size_t first = 0; first < entries.size();) {
        // The column of entries [first, last) and its eight neighbours.
        near.clear();
        for (std::int64_t d1 = -1; d1 <= 1; ++d1)
            for (std::int64_t d2 = -1; d2 <= 1; ++d2) {
                const Entry key{entries[first].column1 + d1, entries[first].column2 + d2, 0.0, 0};
                const auto range =
                    std::equal_range(entries.begin(), entries.end(), key, lessByColumn);
                const auto begin = static_cast<size_t>(range.first - entries.begin());
                const auto end = static_cast<size_t>(range.second - entries.begin());
                if (begin < end) near.push_back({begin, end, begin});
            }
        size_t last = first;
        while (last < entries.size() && !lessByColumn(entries[first], entries[last]))
            ++last;

        for (size_t i = first; i < last; ++i) {
            const size_t self = entries[i].atom;
            const Seen& s = seen[self];
            double shortest = kLongestEdge;
            // Takes the atom of entry e into `shortest`; false once the
            // distance along the axis has reached it (the further entries of
            // the column in that direction are no closer).
            auto look = [&](const Entry& e) {
                const double d = std::fabs(e.along - s.along);
                if (!(d < shortest)) return false;
                const Seen& o = seen[e.atom];
                if (e.atom != self && std::fabs(o.across1 - s.across1) < tolerance &&
                    std::fabs(o.across2 - s.across2) < tolerance)
                    shortest = d;
                return true;
            };
            for (Column& c : near) {
                while (c.cursor < c.end && entries[c.cursor].along < s.along)
                    ++c.cursor;
                size_t up = c.cursor;
                while (up < c.end && look(entries[up]))
                    ++up;
                size_t down = c.cursor;
                while (down > c.begin && look(entries[down - 1]))
                    --down;
            }
            if (shortest < kLongestEdge) edge = std::max(edge, shortest);
        }
        first = last;
    }
    return edge;
}
