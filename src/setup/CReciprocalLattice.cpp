#include "setup/CReciprocalLattice.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "setup/CLight.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tessarin {

bool CReciprocalLattice::SetLattice(Vec2 a1, Vec2 a2, double a3z) {
    const double cell = std::fabs(a1.x * a2.y - a2.x * a1.y);
    const double m = 2.0 * constants::kPi / cell;
    // + 0.0 turns a negative zero (from -m * 0) into +0, so reports and
    // scripts show "0" rather than "-0".
    const Vec2 b1{m * a2.y + 0.0, -m * a2.x + 0.0};
    const Vec2 b2{-m * a1.y + 0.0, m * a1.x + 0.0};
    // The beam generation needs |b1|^2, |b2|^2 and the squared row distance
    // |b1 x b2|^2 / min(|b1|^2, |b2|^2) as finite numbers > 0; cells so
    // extreme that they under- or overflow are refused with the degenerate
    // ones.
    const double n1 = b1.x * b1.x + b1.y * b1.y, n2 = b2.x * b2.x + b2.y * b2.y;
    const double cross = b1.x * b2.y - b1.y * b2.x;
    const double rowDistance = cross * cross / std::min(n1, n2);
    if (!(cell > 0.0) || !std::isfinite(cell) || !(n1 > 0.0) || !std::isfinite(n1) || !(n2 > 0.0) ||
        !std::isfinite(n2) || !(rowDistance > 0.0) || !std::isfinite(rowDistance))
        return false;
    *this = CReciprocalLattice();
    A1 = a1;
    A2 = a2;
    B1 = b1;
    B2 = b2;
    area = cell;
    A3z = a3z;
    AddBeam(0, 0);
    return true;
}

// B1 and B2 have not changed, so the vectors of the beams already in the
// set stay as they are; only the new one is computed (adding beams one by
// one stays linear in their number).
void CReciprocalLattice::AddBeam(int h, int k) {
    H.push_back(h);
    K.push_back(k);
    ++N;
    if (g.size() != N - 1) {
        RecomputeG();
        return;
    }
    g.push_back(Complex(h * B1.x + k * B2.x, h * B1.y + k * B2.y));
}

void CReciprocalLattice::RecomputeG() {
    g.assign(N, Complex());
    for (int n = 0; n < N; ++n)
        g[n] = Complex(H[n] * B1.x + K[n] * B2.x, H[n] * B1.y + K[n] * B2.y);
}

void CReciprocalLattice::SetSingleBeam(int h, int k) {
    H.clear();
    K.clear();
    N = 0;
    AddBeam(0, 0);
    if (h != 0 || k != 0) AddBeam(h, k);
}

bool CReciprocalLattice::SetRadius(double radius, int maxBeams) {
    CVector<int> h, k;
    CVector<double> length;
    if (!GenerateBeamsInRadius(B1, B2, radius, h, k, length, maxBeams)) return false;
    SortBeamsByLength(h, k, length);
    H = h;
    K = k;
    lengths = length;
    N = H.size();
    RecomputeG();
    return true;
}

int CReciprocalLattice::FindBeam(int h, int k) const {
    for (int n = 0; n < N; ++n)
        if (H[n] == h && K[n] == k) return n;
    return -1;
}

void CReciprocalLattice::FillIncidentAmplitudes(const CLight& light, CVector<Complex>& v) const {
    if (v.size() != 2 * N)
        Fail("Error: assertion \"EINCID.size() == 2*IGMAX\" failed in CReciprocalLattice\n");
    for (Complex& entry : v)
        entry = Complex();
    v[0] = light.amplitudePi;
    v[1] = light.amplitudeSigma;
}

namespace {

// The scan basis and the bookkeeping that maps (k, i) back to (H, K).
struct BeamScan {
    double smin = 0.0; // |S|^2
    double smax = 0.0; // |L|^2
    double dot = 0.0;  // S.L, >= -1e-6
    double r2 = 0.0;   // radius^2
    bool swap = false; // S is +-b2 (k belongs to b2, i to b1)
    bool flip = false; // -b2 is used in place of b2
    CVector<int>* H = nullptr;
    CVector<int>* K = nullptr;
    CVector<double>* lengths = nullptr;
    int maxCount = 0;          // entries allowed
    mutable bool full = false; // an entry beyond maxCount was refused

    double E(int k, int i) const {
        const double kk = k, ii = i;
        return kk * kk * smin + 2.0 * kk * ii * dot + ii * ii * smax;
    }
    // Inside the circle, and room for the entry; once the limit is reached
    // every test fails, so the scan ends.
    bool Inside(int k, int i) const {
        if (full) return false;
        if (!(E(k, i) <= r2)) return false;
        if (H->size() >= maxCount) full = true;
        return !full;
    }
    void Append(int k, int i) const {
        if (H->size() >= maxCount) {
            full = true;
            return;
        }
        int h = swap ? i : k;
        int kk = swap ? k : i;
        if (flip) kk = -kk;
        H->push_back(h);
        K->push_back(kk);
        lengths->push_back(std::sqrt(E(k, i)));
    }
    // Row j < 0: upward from start while inside, then downward from start - 1
    // to 1 while inside; each point followed by its mirror.  Returns whether
    // any point was found.
    bool ScanRow(int j, int start) const {
        bool found = false;
        if (Inside(start, j))
            for (int k = start; Inside(k, j); ++k) {
                Append(k, j);
                Append(-k, -j);
                found = true;
            }
        for (int k = start - 1; k >= 1 && Inside(k, j); --k) {
            Append(k, j);
            Append(-k, -j);
            found = true;
        }
        return found;
    }
};

} // namespace

bool GenerateBeamsInRadius(Vec2 b1, Vec2 b2, double radius, CVector<int>& H, CVector<int>& K,
                           CVector<double>& lengths, int maxCount) {
    BeamScan scan;
    scan.maxCount = maxCount;
    scan.H = &H;
    scan.K = &K;
    scan.lengths = &lengths;
    scan.r2 = radius * radius;

    double dot = b1.x * b2.x + b1.y * b2.y;
    if (dot < -1e-6) {
        b2 = {-b2.x, -b2.y};
        scan.flip = true;
        dot = -dot;
    }
    Vec2 s = b1, l = b2;
    if (b2.x * b2.x + b2.y * b2.y < b1.x * b1.x + b1.y * b1.y) {
        s = b2;
        l = b1;
        scan.swap = true;
    }
    scan.smin = s.x * s.x + s.y * s.y;
    scan.smax = l.x * l.x + l.y * l.y;
    scan.dot = dot;
    // Squared distance between neighbouring rows, |S x L|^2 / |S|^2.
    const double cross = s.x * l.y - s.y * l.x;
    const double dsq = cross * cross / scan.smin;
    if (!(dsq > 0.0) || !std::isfinite(dsq) || !std::isfinite(scan.smax))
        Fail("Error: Cannot generate beams: the reciprocal lattice vectors span no cell\n");
    if (!std::isfinite(radius)) Fail("Error: Cannot generate beams for the radius %g\n", radius);
    // The circle holds about pi r^2 / |S x L| points; far more than allowed
    // is refused without scanning (this also covers r^2 = inf).
    const double estimate = constants::kPi * radius * radius / std::fabs(cross);
    if (!(estimate <= 2.0 * maxCount + 64.0)) return false;

    // Rows i >= 0, k >= 0: E grows with k and i there (S.L >= 0).
    for (int i = 0;; ++i) {
        for (int k = 0; scan.Inside(k, i); ++k) {
            scan.Append(k, i);
            if (k != 0 || i != 0) scan.Append(-k, -i);
        }
        const double next = i + 1.0;
        if (scan.full || !(next * next * scan.smax <= scan.r2)) break;
    }

    // Rows j < 0, k >= 1; the mirrors cover j > 0, k <= -1.
    const int start = std::max(1, static_cast<int>(dot / scan.smin + 1.0));
    for (int j = -1;; --j) {
        const double jj = j;
        if (scan.full || scan.r2 < dsq * jj * jj) break;
        if (scan.ScanRow(j, start)) continue;
        // Row minimum at k = -j S.L / |S|^2; the nearest integer >= 1 has the
        // smallest E of the row's candidates.
        const int nearest = std::max(1L, std::lround(-jj * dot / scan.smin));
        if (nearest != start) scan.ScanRow(j, nearest);
    }
    return !scan.full;
}

namespace {

// Counts of values by rank 0 .. size-1, with the k-th smallest (0-based).
class CRankCounter {
public:
    explicit CRankCounter(int size) : m_tree(size + 1, 0) {
        m_top = 1;
        while (m_top * 2 <= size)
            m_top *= 2;
    }
    void Add(int rank, int delta) {
        for (int i = rank + 1; i < static_cast<int>(m_tree.size()); i += i & -i)
            m_tree[i] += delta;
    }
    int KthSmallest(int k) const {
        int position = 0;
        for (int step = m_top; step > 0; step /= 2)
            if (position + step < static_cast<int>(m_tree.size()) && m_tree[position + step] <= k) {
                position += step;
                k -= m_tree[position];
            }
        return position; // the rank (tree index position + 1)
    }

private:
    std::vector<int> m_tree;
    int m_top = 1;
};

} // namespace

void SortBeamsByLength(CVector<int>& H, CVector<int>& K, CVector<double>& lengths) {
    const int n = lengths.size();
    if (n < 2) return;

    // Ranks of the distinct lengths.
    std::vector<double> values(lengths.begin(), lengths.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const int distinct = static_cast<int>(values.size());
    std::vector<int> rank(n);
    for (int i = 0; i < n; ++i)
        rank[i] = static_cast<int>(std::lower_bound(values.begin(), values.end(), lengths[i]) -
                                   values.begin());

    // Per length a queue of its entries in list order: a ring over one
    // segment of `slots` per rank.
    std::vector<int> first(distinct + 1, 0);
    for (int i = 0; i < n; ++i)
        ++first[rank[i] + 1];
    for (int r = 0; r < distinct; ++r)
        first[r + 1] += first[r];
    std::vector<int> slots(n), head(distinct, 0), count(distinct, 0);
    for (int i = 0; i < n; ++i)
        slots[first[rank[i]] + count[rank[i]]++] = i;
    auto capacity = [&](int r) { return first[r + 1] - first[r]; };
    auto rotate = [&](int r) { // the front entry moves behind the others
        const int cap = capacity(r);
        const int front = slots[first[r] + head[r]];
        slots[first[r] + (head[r] + count[r]) % cap] = front;
        head[r] = (head[r] + 1) % cap;
    };
    auto pop = [&](int r) {
        const int entry = slots[first[r] + head[r]];
        head[r] = (head[r] + 1) % capacity(r);
        --count[r];
        return entry;
    };

    // The output length of pass p is the p-th smallest overall.
    std::vector<int> sortedRank(rank);
    std::sort(sortedRank.begin(), sortedRank.end());

    // The multiset {length[p+2 ..]} and {x_0 .. x_p} of the carried ranks.
    CRankCounter tail(distinct);
    for (int i = 2; i < n; ++i)
        tail.Add(rank[i], 1);
    int carried = rank[0];
    tail.Add(carried, 1);

    std::vector<int> order(n);
    for (int p = 0; p < n; ++p) {
        const int output = sortedRank[p];
        if (carried == output) {
            rotate(output);
            order[p] = pop(output);
        } else {
            order[p] = pop(output);
            rotate(carried);
        }
        if (p + 1 >= n) break;
        carried = std::max(rank[p + 1], tail.KthSmallest(p));
        if (p + 2 < n) tail.Add(rank[p + 2], -1);
        tail.Add(carried, 1);
    }

    CVector<int> h, k;
    CVector<double> length;
    for (int entry : order) {
        h.push_back(H[entry]);
        k.push_back(K[entry]);
        length.push_back(lengths[entry]);
    }
    H = h;
    K = k;
    lengths = length;
}

} // namespace tessarin
