#include "results/ResolutionGrid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace tessarin {

namespace {

// |g| below this keeps g 2^-L an exact double.
constexpr double kLargestIndex = 4503599627370496.0; // 2^52

// One point on the grid: its interval x +- reach, its window of lattice
// indices at its level, and its running sums (fine: every node; coarse: the
// nodes of even g).
struct CGridPoint {
    int level = 0;
    double reach = 0.0;             // half the interval, 1/Angstrom
    double low = 0.0, high = 0.0;   // the interval in lattice units (x -+ reach) 2^L
    double first = 0.0, last = 0.0; // g from first to last (integers)
    bool sharp = false;             // sigma = 0: the point itself is its node
    double fine = 0.0, fineWeights = 0.0, coarse = 0.0, coarseWeights = 0.0;
};

struct CNode {
    double position;
    int owner;
};

// Sorts nodes by position, and the owners of one position upwards.
void SortByPosition(std::vector<CNode>& nodes) {
    auto byPosition = [](const CNode& a, const CNode& b) {
        return a.position < b.position || (a.position == b.position && a.owner < b.owner);
    };
    if (!std::is_sorted(nodes.begin(), nodes.end(), byPosition))
        std::sort(nodes.begin(), nodes.end(), byPosition);
}

// The level whose spacing 2^-L is the largest power of two not above step.
int LevelFor(double step) {
    int exponent;
    std::frexp(step, &exponent); // step = f 2^exponent, 0.5 <= f < 1
    return 1 - exponent;
}

// Sets the interval x +- reach of p and its window at level L: the nodes
// whose cells [g - 1/2, g + 1/2] meet the interval; false when an index
// would reach 2^52.
bool SetWindow(CGridPoint& p, int level, double x, double reach) {
    p.level = level;
    p.reach = reach;
    p.low = std::ldexp(x - reach, level);
    p.high = std::ldexp(x + reach, level);
    p.first = std::floor(p.low - 0.5) + 1.0;
    p.last = std::ceil(p.high + 0.5) - 1.0;
    return std::fabs(p.first) < kLargestIndex && std::fabs(p.last) < kLargestIndex;
}

// The evaluated nodes, sorted by position, with F M at each.
class CEvaluated {
public:
    // Evaluates the nodes of `wanted` not yet known (the owner of each the
    // lowest point that wants it), in the order owner, position.
    void Add(std::vector<CNode>& wanted, const CBatchModel& model,
             const CNodeFootprint& footprint) {
        SortByPosition(wanted);
        // One of each position (the lowest owner), without the known ones.
        std::vector<CNode> fresh;
        size_t known = 0;
        for (size_t j = 0; j < wanted.size(); ++j) {
            if (j > 0 && wanted[j].position == wanted[j - 1].position) continue;
            while (known < m_nodes.size() && m_nodes[known].first < wanted[j].position)
                ++known;
            if (known < m_nodes.size() && m_nodes[known].first == wanted[j].position) continue;
            fresh.push_back(wanted[j]);
        }
        if (fresh.empty()) return;
        auto byOwner = [](const CNode& a, const CNode& b) {
            return a.owner < b.owner || (a.owner == b.owner && a.position < b.position);
        };
        if (!std::is_sorted(fresh.begin(), fresh.end(), byOwner))
            std::sort(fresh.begin(), fresh.end(), byOwner);
        std::vector<double> nodes(fresh.size()), values(fresh.size());
        std::vector<int> owners(fresh.size());
        for (size_t j = 0; j < fresh.size(); ++j) {
            nodes[j] = fresh[j].position;
            owners[j] = fresh[j].owner;
        }
        model(nodes.data(), owners.data(), static_cast<int>(nodes.size()), values.data());
        std::vector<std::pair<double, double>> added(fresh.size());
        for (size_t j = 0; j < fresh.size(); ++j)
            added[j] = {nodes[j], footprint(nodes[j]) * values[j]};
        if (!std::is_sorted(added.begin(), added.end())) std::sort(added.begin(), added.end());
        std::vector<std::pair<double, double>> merged(m_nodes.size() + added.size());
        std::merge(m_nodes.begin(), m_nodes.end(), added.begin(), added.end(), merged.begin());
        m_nodes.swap(merged);
    }

    // Index of the first node at or after position.
    size_t Find(double position) const {
        return std::lower_bound(m_nodes.begin(), m_nodes.end(),
                                std::make_pair(position, -HUGE_VAL)) -
               m_nodes.begin();
    }
    double Position(size_t j) const { return m_nodes[j].first; }
    double Value(size_t j) const { return m_nodes[j].second; }

private:
    std::vector<std::pair<double, double>> m_nodes; // position, F M
};

// The lattice nodes of the points in `which`, each once per level where
// consecutive points' windows overlap.
std::vector<CNode> Wanted(const std::vector<CGridPoint>& points, const std::vector<int>& which,
                          const double* x) {
    std::vector<CNode> wanted;
    std::map<int, std::pair<double, double>> listed; // per level: g already listed
    for (int i : which) {
        const CGridPoint& p = points[i];
        if (p.sharp) {
            wanted.push_back({x[i], i});
            continue;
        }
        auto it = listed.find(p.level);
        if (it == listed.end()) it = listed.emplace(p.level, std::make_pair(1.0, 0.0)).first;
        std::pair<double, double>& seen = it->second;
        for (double g = p.first; g <= p.last; ++g)
            if (g < seen.first || g > seen.second) wanted.push_back({std::ldexp(g, -p.level), i});
        if (seen.first <= seen.second && p.first <= seen.second + 1 && p.last >= seen.first - 1)
            seen = {std::min(seen.first, p.first), std::max(seen.second, p.last)};
        else
            seen = {p.first, p.last};
    }
    return wanted;
}

// The part of the interval [low, high] (lattice units) that falls to node g
// when the nodes of stride 1 (every node) or 2 (even g) in first ... last
// divide it into cells about them, the outermost cells ending at the
// interval's ends.
double Cell(double g, double stride, double first, double last, double low, double high) {
    const double lower = g - stride < first ? low : g - 0.5 * stride;
    const double upper = g + stride > last ? high : g + 0.5 * stride;
    return (upper - lower) / stride;
}

// The sums of a point at x over its nodes.
void Sum(CGridPoint& p, double x, double sigma, const CEvaluated& evaluated) {
    p.fine = p.fineWeights = p.coarse = p.coarseWeights = 0.0;
    if (p.sharp) {
        p.fine = p.coarse = evaluated.Value(evaluated.Find(x));
        p.fineWeights = p.coarseWeights = 1.0;
        return;
    }
    // The even nodes of the window, for the coarse cells.
    const double firstEven = std::fmod(p.first, 2.0) == 0.0 ? p.first : p.first + 1.0;
    const double lastEven = std::fmod(p.last, 2.0) == 0.0 ? p.last : p.last - 1.0;
    size_t j = evaluated.Find(std::ldexp(p.first, -p.level));
    for (double g = p.first; g <= p.last; ++g) {
        const double position = std::ldexp(g, -p.level);
        while (evaluated.Position(j) < position)
            ++j; // nodes of finer levels between this point's nodes
        const double u = (position - x) / sigma;
        const double gauss = std::exp(-0.5 * u * u);
        const double value = evaluated.Value(j);
        const double w = gauss * Cell(g, 1.0, p.first, p.last, p.low, p.high);
        p.fine += w * value;
        p.fineWeights += w;
        if (std::fmod(g, 2.0) == 0.0) {
            const double c = gauss * Cell(g, 2.0, firstEven, lastEven, p.low, p.high);
            p.coarse += c * value;
            p.coarseWeights += c;
        }
    }
}

} // namespace

bool SharedGridCurve(const CInstrument& instrument, const double* x, const double* sigma, int n,
                     const CBatchModel& model, const CNodeFootprint& footprint, double* out) {
    const CResolution& r = instrument.resolution;
    const int m = ResolutionNodeCount(r);
    if (n < 2 || m < 2) return false;
    std::vector<CGridPoint> points(n);
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i) {
        all[i] = i;
        points[i].sharp = !(sigma[i] > 0.0);
        const double step = 2.0 * r.range * sigma[i] / (m - 1); // of the point's own nodes
        if (!points[i].sharp &&
            !SetWindow(points[i], LevelFor(step), x[i], r.range * sigma[i] + 0.5 * step))
            return false;
    }
    std::vector<CNode> wanted = Wanted(points, all, x);
    // Distinct nodes of the first pass against the per-point count.
    SortByPosition(wanted);
    size_t count = 0;
    for (size_t j = 0; j < wanted.size(); ++j)
        count += j == 0 || wanted[j].position != wanted[j - 1].position;
    if (count >= static_cast<size_t>(n) * static_cast<size_t>(m)) return false;

    CEvaluated evaluated;
    evaluated.Add(wanted, model, footprint);
    for (int i = 0; i < n; ++i)
        Sum(points[i], x[i], sigma[i], evaluated);
    // Refinement: as ConvolvedCurve, the comparison needs an odd node count.
    const bool adaptive = r.adaptive && m >= 3 && m % 2 == 1;
    std::vector<double> previous(n);
    std::vector<int> active;
    for (int i = 0; i < n; ++i) {
        const CGridPoint& p = points[i];
        previous[i] = adaptive ? p.coarse / p.coarseWeights : p.fine / p.fineWeights;
        if (!p.sharp) active.push_back(i);
    }
    while (adaptive && !active.empty()) {
        std::vector<int> moving;
        for (int i : active) {
            CGridPoint& p = points[i];
            const double now = p.fine / p.fineWeights;
            const bool moves = std::fabs(now - previous[i]) >
                               kResolutionTolerance * std::fabs(now) + kResolutionFloor;
            previous[i] = now;
            if (!moves || 2.0 * (p.last - p.first + 1.0) - 1.0 > kMaxResolutionPoints) continue;
            // The point's own nodes would halve their spacing: a quarter
            // of the old one beyond +-range sigma.
            CGridPoint finer = p;
            const double reach = r.range * sigma[i] + 0.5 * (p.reach - r.range * sigma[i]);
            if (!SetWindow(finer, p.level + 1, x[i], reach)) continue;
            p = finer;
            moving.push_back(i);
        }
        active.swap(moving);
        if (active.empty()) break;
        wanted = Wanted(points, active, x);
        evaluated.Add(wanted, model, footprint);
        for (int i : active)
            Sum(points[i], x[i], sigma[i], evaluated);
    }
    for (int i = 0; i < n; ++i)
        out[i] =
            instrument.scale * (points[i].fine / points[i].fineWeights) + instrument.background;
    return true;
}

} // namespace tessarin
