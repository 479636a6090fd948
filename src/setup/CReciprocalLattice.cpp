#include "setup/CReciprocalLattice.h"

#include "base/Constants.h"
#include "base/Fatal.h"
#include "setup/CLight.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool CReciprocalLattice::SetLattice(Vec2 a1, Vec2 a2, double a3z) {
    const double cell = std::fabs(a1.x * a2.y - a2.x * a1.y);
    const double m = 2.0 * constants::kPi / cell;
    // + 0.0 turns a negative zero (from -m * 0) into +0, so reports and
    // scripts show "0" rather than "-0".
    const Vec2 b1{m * a2.y + 0.0, -m * a2.x + 0.0};
    const Vec2 b2{-m * a1.y + 0.0, m * a1.x + 0.0};
    if (!(cell > 0.0) || !std::isfinite(b1.x) || !std::isfinite(b1.y) || !std::isfinite(b2.x) ||
        !std::isfinite(b2.y))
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

void CReciprocalLattice::AddBeam(int h, int k) {
    H.push_back(h);
    K.push_back(k);
    ++N;
    RecomputeG();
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

void CReciprocalLattice::SetRadius(double radius) {
    H.clear();
    K.clear();
    lengths.clear();
    GenerateBeamsInRadius(B1, B2, radius, H, K, lengths);
    SortBeamsByLength(H, K, lengths);
    N = H.size();
    RecomputeG();
}

int CReciprocalLattice::FindBeam(int h, int k) const {
    for (int n = 0; n < N; ++n)
        if (H[n] == h && K[n] == k) return n;
    return -1;
}

void CReciprocalLattice::FillIncidentAmplitudes(const CLight& light, CVector<Complex>& v) const {
    if (v.size() != 2 * N)
        Fatal("Error: assertion \"EINCID.size() == 2*IGMAX\" failed in CReciprocalLattice\n");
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

    double E(int k, int i) const {
        const double kk = k, ii = i;
        return kk * kk * smin + 2.0 * kk * ii * dot + ii * ii * smax;
    }
    bool Inside(int k, int i) const { return E(k, i) <= r2; }
    void Append(int k, int i) const {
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

void GenerateBeamsInRadius(Vec2 b1, Vec2 b2, double radius, CVector<int>& H, CVector<int>& K,
                           CVector<double>& lengths) {
    BeamScan scan;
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
        Fatal("Error: Cannot generate beams: the reciprocal lattice vectors span no cell\n");
    if (!std::isfinite(scan.r2)) Fatal("Error: Cannot generate beams for the radius %g\n", radius);

    // Rows i >= 0, k >= 0: E grows with k and i there (S.L >= 0).
    for (int i = 0;; ++i) {
        for (int k = 0; scan.Inside(k, i); ++k) {
            scan.Append(k, i);
            if (k != 0 || i != 0) scan.Append(-k, -i);
        }
        const double next = i + 1.0;
        if (!(next * next * scan.smax <= scan.r2)) break;
    }

    // Rows j < 0, k >= 1; the mirrors cover j > 0, k <= -1.
    const int start = std::max(1, static_cast<int>(dot / scan.smin + 1.0));
    for (int j = -1;; --j) {
        const double jj = j;
        if (scan.r2 < dsq * jj * jj) break;
        if (scan.ScanRow(j, start)) continue;
        // Row minimum at k = -j S.L / |S|^2; the nearest integer >= 1 has the
        // smallest E of the row's candidates.
        const int nearest = std::max(1L, std::lround(-jj * dot / scan.smin));
        if (nearest != start) scan.ScanRow(j, nearest);
    }
}

void SortBeamsByLength(CVector<int>& H, CVector<int>& K, CVector<double>& lengths) {
    const int n = lengths.size();
    for (int p = 0; p < n; ++p)
        for (int j = n - 1; j >= p; --j)
            if (lengths[j] <= lengths[p]) {
                std::swap(lengths[j], lengths[p]);
                std::swap(H[j], H[p]);
                std::swap(K[j], K[p]);
            }
}
