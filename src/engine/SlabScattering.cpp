#include "engine/SlabScattering.h"

#include "base/ComplexMatrix.h"
#include "base/Constants.h"
#include "base/Error.h"
#include "engine/LatticeSums.h"
#include "engine/ScatterMatrix.h"
#include "engine/WaveFunctions.h"
#include "setup/CReciprocalLattice.h"
#include "setup/CSlab.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxHarmonics = (constants::kMaxLmax + 1) * (constants::kMaxLmax + 1);
const Complex kI(0.0, 1.0);

inline int Index(int l, int m) {
    return l * l + l + m;
}

// Y(l, m) or 0 when |m| > l.
inline Complex Harmonic(const Complex* y, int l, int m) {
    return std::abs(m) > l ? Complex() : y[Index(l, m)];
}

// The angle factors of a wave vector q at wave number K and its spherical
// harmonics up to lmax.  e^{i phi} has unit modulus (it is built from the
// real in-plane components), so its reciprocal is its conjugate.
struct CWaveAngles {
    CWaveAngles(Complex K, const Complex q[3], int lmax) {
        DirectionFactors(q[0], q[1], q[2], K, &cosTheta, &sinTheta, &eiPhi);
        SphericalHarmonics(cosTheta, sinTheta, eiPhi, lmax, y);
        emiPhi = Conj(eiPhi);
    }
    Complex cosTheta, sinTheta, eiPhi, emiPhi;
    Complex y[kMaxHarmonics];
};

} // namespace

void IncidentMultipoles(Complex K, const Complex q[3], int lmax, CMultipoleAmplitudes& out) {
    CWaveAngles w(K, q, lmax);
    const Complex cosTheta = w.cosTheta, sinTheta = w.sinTheta, eiPhi = w.eiPhi, emiPhi = w.emiPhi;
    const Complex* y = w.y;

    out.E[0] = CAmplitudePair();
    out.H[0] = CAmplitudePair();
    Complex power(1.0); // i^(l-1)
    for (int l = 1; l <= lmax; ++l) {
        const Complex c = power * (constants::kFourPi / std::sqrt(double(l * (l + 1))));
        for (int m = -l; m <= l; ++m) {
            const double sPlus = std::sqrt(double((l - m) * (l + m + 1)));
            const double sMinus = std::sqrt(double((l + m) * (l - m + 1)));
            const Complex yUp = Harmonic(y, l, -m + 1);
            const Complex yDown = Harmonic(y, l, -m - 1);
            const Complex u = c * (0.5 * sMinus * emiPhi * yUp - 0.5 * sPlus * eiPhi * yDown);
            const Complex v = c * (double(m) * sinTheta * y[Index(l, -m)] +
                                   0.5 * sPlus * eiPhi * cosTheta * yDown +
                                   0.5 * sMinus * emiPhi * cosTheta * yUp);
            const double sign = (m % 2 == 0) ? 1.0 : -1.0; // (-1)^m
            CAmplitudePair& e = out.E[Index(l, m)];
            CAmplitudePair& h = out.H[Index(l, m)];
            e.v[0] = -sign * u;
            e.v[1] = sign * (kI * v);
            h.v[0] = -sign * (kI * v);
            h.v[1] = -sign * u;
        }
        power *= kI;
    }
}

void DLMKG(int lmax, double area, const Complex q[3], int s, Complex K, bool volumeCorrection,
           bool reversed, CMultipoleAmplitudes& out) {
    if (Modulus(q[2]) < constants::kSmallModulus)
        Fail("Error in DLMKG: wavevector component is too close to machine accuracy\n");
    // -sign(k.z): the plane scatters with the same sign for light from
    // either side.
    const double side = reversed ? 1.0 : -1.0;
    Complex denominator = double(s) * area * K;
    if (volumeCorrection) denominator *= q[2];
    const Complex pi = Complex(side * 2.0 * constants::kPi) / denominator;

    CWaveAngles w(K, q, lmax);
    const Complex cosTheta = w.cosTheta, sinTheta = w.sinTheta, eiPhi = w.eiPhi, emiPhi = w.emiPhi;
    const Complex* y = w.y;

    out.E[0] = CAmplitudePair();
    out.H[0] = CAmplitudePair();
    Complex power(0.0, -1.0); // (-i)^l
    for (int l = 1; l <= lmax; ++l) {
        const Complex ql = power * pi * (1.0 / std::sqrt(double(l * (l + 1))));
        for (int m = -l; m <= l; ++m) {
            const double sPlus = std::sqrt(double((l - m) * (l + m + 1)));
            const double sMinus = std::sqrt(double((l + m) * (l - m + 1)));
            const Complex a0 = double(m) * y[Index(l, m)];
            const Complex a1 = 0.5 * sPlus * Harmonic(y, l, m + 1);
            const Complex a2 = 0.5 * sMinus * Harmonic(y, l, m - 1);
            const Complex b1 = emiPhi * a1;
            const Complex b2 = eiPhi * a2;
            const Complex w = cosTheta * (b1 + b2) - sinTheta * a0;
            const Complex d = b2 - b1;
            CAmplitudePair& h = out.H[Index(l, m)];
            CAmplitudePair& e = out.E[Index(l, m)];
            h.v[0] = ql * w;
            h.v[1] = kI * ql * d;
            e.v[0] = kI * ql * d;
            e.v[1] = -(ql * w);
        }
        power *= Complex(0.0, -1.0);
    }
}

// ---------------------------------------------------------------------------
// The slab routines share the beam directions and the expansion coefficients
// of every incident and outgoing wave: they depend on the beams only, not on
// the atoms, and are computed once per slab.
// ---------------------------------------------------------------------------

CSlabWaves::CSlabWaves(int lmax, Complex K, const double k[3], const CReciprocalLattice& lattice,
                       bool volumeCorrection)
    : nbeams(lattice.N), lmax(lmax) {
    const bool reversed = k[2] < 0.0;
    kx.assign(nbeams, Complex());
    ky.assign(nbeams, Complex());
    kz.assign(nbeams, Complex());
    const CMultipoleAmplitudes empty(lmax);
    incident.assign(2 * nbeams, empty);
    outgoing.assign(2 * nbeams, empty);
    for (int g = 0; g < nbeams; ++g) {
        kx[g] = Complex(k[0] + lattice.g[g].re);
        ky[g] = Complex(k[1] + lattice.g[g].im);
        Complex root = ComplexSqrt(K * K - kx[g] * kx[g] - ky[g] * ky[g]);
        kz[g] = reversed ? -root : root;
    }
    for (int g = 0; g < nbeams; ++g)
        for (int d = 0; d < 2; ++d) {
            const Complex q[3] = {kx[g], ky[g], d == 0 ? kz[g] : -kz[g]};
            IncidentMultipoles(K, q, lmax, incident[2 * g + d]);
            // Outgoing along +kz (Tf, Rb): s = -1; along -kz (Rf, Tb): s = +1.
            DLMKG(lmax, lattice.area, q, d == 0 ? -1 : 1, K, volumeCorrection, reversed,
                  outgoing[2 * g + d]);
        }
}

void CSlabWaves::AddUnitTransmission(CScatterMatrix* target) {
    for (int i = 0; i < target->N; ++i) {
        target->Tf[i][i] += Complex(1.0);
        target->Tb[i][i] += Complex(1.0);
    }
}

double CSlabWaves::Transfer(int in, int out) const {
    const int g = in / 2, gp = out / 2;
    const Complex qz = in % 2 == 0 ? kz[g] : -kz[g];
    const Complex qzp = out % 2 == 0 ? kz[gp] : -kz[gp];
    return std::sqrt(Norm2(kx[gp] - kx[g]) + Norm2(ky[gp] - ky[g]) + Norm2(qzp - qz));
}

ComplexMatrix CSlabWaves::Target(CScatterMatrix* target, int in, int out) {
    if (in == 0) return out == 0 ? target->Tf : target->Rf;
    return out == 1 ? target->Tb : target->Rb;
}

void ComputeSlabIndependent(int lmax, const CSlab& slab, double layerValue, Complex K,
                            const double k[3], const CReciprocalLattice& lattice,
                            bool volumeCorrection, CScatterMatrix* target, CSlabShared* shared) {
    target->Zero();
    const int nbeams = lattice.N;
    const int nlm = (lmax + 1) * (lmax + 1);
    if (slab.atoms.size() > 0) {
        std::unique_ptr<CSlabShared> local;
        if (shared == nullptr) shared = (local = std::make_unique<CSlabShared>()).get();
        const CSlabWaves& waves = shared->Waves(lmax, K, k, lattice, volumeCorrection);
        CMultipoleAmplitudes scattered(lmax);
        // The change of the dipole entry for each outgoing wave, for atoms
        // whose charge scattering depends on the momentum transfer.
        CVector<Complex> correction;
        correction.assign(2 * nbeams, Complex());
        const int dipoleEnd = lmax >= 1 ? 4 : 1; // entries of l = 1: 1 ... 3
        for (int a = 0; a < slab.atoms.size(); ++a) {
            std::unique_ptr<CAtom> atom(slab.atoms[a]->Clone());
            atom->Prepare(lmax, K, layerValue);
            const bool transfer = atom->DependsOnTransfer();
            const Vec3& r = slab.positions[a];
            for (int g = 0; g < nbeams; ++g)
                for (int din = 0; din < 2; ++din) {
                    const CMultipoleAmplitudes& incident = waves.incident[2 * g + din];
                    for (int i = 0; i < nlm; ++i) {
                        scattered.E[i] = CAmplitudePair();
                        scattered.H[i] = CAmplitudePair();
                    }
                    atom->ScatterMultipoles(scattered, incident);
                    if (transfer)
                        for (int out = 0; out < 2 * nbeams; ++out)
                            correction[out] =
                                atom->TransferCorrection(waves.Transfer(2 * g + din, out));
                    waves.AddScattered(
                        target, r, g, din,
                        [&](const CMultipoleAmplitudes& delta, int out, int po, int pi) {
                            Complex sum;
                            for (int i = 1; i < nlm; ++i)
                                sum += delta.E[i].v[po] * scattered.E[i].v[pi];
                            if (transfer) {
                                Complex dipole;
                                for (int i = 1; i < dipoleEnd; ++i)
                                    dipole += delta.E[i].v[po] * incident.E[i].v[pi];
                                sum += correction[out] * dipole;
                            }
                            return sum;
                        });
                }
        }
    }
    CSlabWaves::AddUnitTransmission(target);
}

// ---------------------------------------------------------------------------
// Interatomic mode
// ---------------------------------------------------------------------------

namespace {

// One multipole of a block: (l, m), electric or magnetic, its parity class.
struct BlockEntry {
    int l;
    int m;
    bool electric;
    bool odd; // l + m odd
};

// Block A: E of l + m odd, then H of l + m even; block B: H of odd, then E of
// even; within each part l ascending, m ascending.
void BlockLayout(int lmax, bool blockA, CVector<BlockEntry>& entries) {
    entries.assign(0, BlockEntry());
    for (int part = 0; part < 2; ++part) {
        const bool odd = part == 0;
        for (int l = 1; l <= lmax; ++l)
            for (int m = -l; m <= l; ++m)
                if (((l + m) % 2 != 0) == odd) entries.push_back({l, m, blockA == odd, odd});
    }
}

double SPlus(int l, int m) {
    return std::sqrt(double((l - m) * (l + m + 1)));
}
double SMinus(int l, int m) {
    return std::sqrt(double((l + m) * (l - m + 1)));
}

// The interaction matrices of XMAT addressed by multipoles: X(l1, m1; l2, m2)
// is the element in the row of (l1, m1) and the column of (l2, m2); 0 for a
// multipole that does not exist.
class CInteraction {
public:
    CInteraction(ComplexMatrix xOdd, ComplexMatrix xEven, int lmax)
        : m_odd(xOdd), m_even(xEven), m_lmax(lmax) {}

    Complex X(int l1, int m1, int l2, int m2) const {
        if (l1 < 0 || l2 < 0 || l1 > m_lmax || l2 > m_lmax) return Complex();
        if (std::abs(m1) > l1 || std::abs(m2) > l2) return Complex();
        if ((l1 + m1) % 2 != 0) return m_odd[(l1 * l1 + m1 - 1) / 2][(l2 * l2 + m2 - 1) / 2];
        return m_even[(l1 * l1 + 2 * l1 + m1) / 2][(l2 * l2 + 2 * l2 + m2) / 2];
    }

    // Same parity class, row (l, m), column (lp, mp).
    Complex OmegaSame(int l, int m, int lp, int mp) const {
        const double n = 1.0 / std::sqrt(double(l * (l + 1) * lp * (lp + 1)));
        const Complex v = double(m * mp) * X(lp, mp, l, m) +
                          0.5 * SMinus(l, m) * SMinus(lp, mp) * X(lp, mp - 1, l, m - 1) +
                          0.5 * SPlus(l, m) * SPlus(lp, mp) * X(lp, mp + 1, l, m + 1);
        return n * v;
    }

    // Different parity classes, row (l, m), column (lp, mp).
    Complex OmegaCross(int l, int m, int lp, int mp) const {
        constexpr double kRootEightPiThird = 2.8944050182330705;
        const double n = 1.0 / std::sqrt(double(l * (l + 1) * lp * (lp + 1)));
        Complex v;
        if (std::abs(m + 1) <= l - 1) {
            const double g = GauntIntegral(l - 1, m + 1, 1, -1, l, -m, m_lmax);
            const double sign = (m % 2 == 0) ? 1.0 : -1.0;
            v += sign * kRootEightPiThird * g * 0.5 * SPlus(lp, mp) * X(lp, mp + 1, l - 1, m + 1);
        }
        if (std::abs(m - 1) <= l - 1) {
            const double g = GauntIntegral(l - 1, m - 1, 1, 1, l, -m, m_lmax);
            const double sign = (m % 2 == 0) ? -1.0 : 1.0;
            v += sign * kRootEightPiThird * g * 0.5 * SMinus(lp, mp) * X(lp, mp - 1, l - 1, m - 1);
        }
        if (std::abs(m) <= l - 1)
            v += double(mp) * std::sqrt(double((l + m) * (l - m)) / ((2 * l - 1) * (2 * l + 1))) *
                 X(lp, mp, l - 1, m);
        return double(2 * l + 1) * n * v;
    }

private:
    ComplexMatrix m_odd;
    ComplexMatrix m_even;
    int m_lmax;
};

// One block: its multipoles, the lattice part Omega (independent of the
// atom), the matrix M of the current atom (factorised) and its pivots.
struct CBlock {
    CVector<BlockEntry> entries;
    ComplexMatrix omega = nullptr;
    ComplexMatrix m = nullptr;
    CVector<int> pivots;
    CVector<Complex> x;

    CBlock(int lmax, bool blockA, const CInteraction& interaction) {
        BlockLayout(lmax, blockA, entries);
        const int n = entries.size();
        omega = AllocComplexMatrix(n, n);
        m = AllocComplexMatrix(n, n);
        pivots.assign(n, 0);
        x.assign(n, Complex());
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const BlockEntry& a = entries[r];
                const BlockEntry& b = entries[c];
                omega[r][c] = a.odd == b.odd ? interaction.OmegaSame(a.l, a.m, b.l, b.m)
                                             : interaction.OmegaCross(a.l, a.m, b.l, b.m);
            }
    }
    ~CBlock() {
        FreeComplexMatrix(omega);
        FreeComplexMatrix(m);
    }
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;

    // M = 1 - t_row Omega within a parity class, +te Omega (electric rows) or
    // -th Omega (magnetic rows) across classes; then LuFactor.
    void Factorise(const Complex* te, const Complex* th) {
        const int n = entries.size();
        for (int r = 0; r < n; ++r) {
            const BlockEntry& a = entries[r];
            const Complex t = a.electric ? te[a.l] : th[a.l];
            for (int c = 0; c < n; ++c) {
                if (entries[c].odd == a.odd)
                    m[r][c] = -(t * omega[r][c]);
                else
                    m[r][c] = a.electric ? t * omega[r][c] : -(t * omega[r][c]);
            }
            m[r][r] += Complex(1.0);
        }
        if (n > 0) LuFactor(m, pivots.data(), n);
    }

    // x = M^-1 v for the component p of the scattered amplitudes b; the
    // solution is written back into xE, xH (indexed l^2 + l + m).
    void Solve(const CMultipoleAmplitudes& b, int p, Complex* xE, Complex* xH) {
        const int n = entries.size();
        for (int r = 0; r < n; ++r) {
            const BlockEntry& a = entries[r];
            const int i = Index(a.l, a.m);
            x[r] = a.electric ? b.E[i].v[p] : b.H[i].v[p];
        }
        if (n > 0) LuSolve(m, pivots.data(), x.data(), n);
        for (int r = 0; r < n; ++r) {
            const BlockEntry& a = entries[r];
            (a.electric ? xE : xH)[Index(a.l, a.m)] = x[r];
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The part shared by the slabs of one light setting
// ---------------------------------------------------------------------------

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Every input of the waves or the blocks, compared bit for bit.
struct CSlabShared::Key {
    int lmax = 0;
    Complex K;
    double k[3] = {0.0, 0.0, 0.0};
    bool volumeCorrection = false;
    const double* elm = nullptr;
    Vec2 A1, A2;
    double area = 0.0;
    CVector<Complex> g;

    Key(int lmax, Complex K, const double k[3], const CReciprocalLattice& lattice, bool flag,
        const double* elm)
        : lmax(lmax), K(K), k{k[0], k[1], k[2]}, volumeCorrection(flag), elm(elm), A1(lattice.A1),
          A2(lattice.A2), area(lattice.area) {
        g.assign(lattice.N, Complex());
        for (int i = 0; i < lattice.N; ++i)
            g[i] = lattice.g[i];
    }

    bool Matches(int l, Complex kappa, const double kv[3], const CReciprocalLattice& lattice,
                 bool flag, const double* table) const {
        if (l != lmax || flag != volumeCorrection || table != elm || lattice.N != g.size())
            return false;
        if (!SameBits(kappa.re, K.re) || !SameBits(kappa.im, K.im)) return false;
        for (int i = 0; i < 3; ++i)
            if (!SameBits(kv[i], k[i])) return false;
        if (!SameBits(lattice.A1.x, A1.x) || !SameBits(lattice.A1.y, A1.y) ||
            !SameBits(lattice.A2.x, A2.x) || !SameBits(lattice.A2.y, A2.y) ||
            !SameBits(lattice.area, area))
            return false;
        for (int i = 0; i < g.size(); ++i)
            if (!SameBits(lattice.g[i].re, g[i].re) || !SameBits(lattice.g[i].im, g[i].im))
                return false;
        return true;
    }
};

// The lattice part of both blocks (their matrices M are scratch of the slab
// being computed).
struct CSlabShared::Lattice {
    CBlock a, b;
    Lattice(int lmax, const CInteraction& interaction)
        : a(lmax, true, interaction), b(lmax, false, interaction) {}
};

CSlabShared::CSlabShared() = default;
CSlabShared::~CSlabShared() = default;

const CSlabWaves& CSlabShared::Waves(int lmax, Complex K, const double k[3],
                                     const CReciprocalLattice& lattice, bool volumeCorrection) {
    if (m_waves && m_wavesKey->Matches(lmax, K, k, lattice, volumeCorrection, nullptr))
        return *m_waves;
    m_wavesKey.reset();
    m_waves = std::make_unique<CSlabWaves>(lmax, K, k, lattice, volumeCorrection);
    m_wavesKey = std::make_unique<Key>(lmax, K, k, lattice, volumeCorrection, nullptr);
    ++m_waveComputations;
    return *m_waves;
}

CSlabShared::Lattice& CSlabShared::Blocks(int lmax, Complex K, const double k[3],
                                          const CReciprocalLattice& lattice, const double* elm) {
    // Only the in-plane part of k enters the lattice sums.
    const double kPlane[3] = {k[0], k[1], 0.0};
    if (m_lattice && m_latticeKey->Matches(lmax, K, kPlane, lattice, false, elm)) return *m_lattice;
    m_latticeKey.reset();
    m_lattice.reset();
    const int nOdd = lmax * (lmax + 1) / 2, nEven = (lmax + 1) * (lmax + 2) / 2;
    ComplexMatrix xOdd = AllocComplexMatrix(nOdd, nOdd);
    ComplexMatrix xEven = AllocComplexMatrix(nEven, nEven);
    try {
        XMAT(xOdd, xEven, lmax, K, Vec2{k[0], k[1]}, lattice.A1, lattice.A2, elm);
        CInteraction interaction(xOdd, xEven, lmax);
        m_lattice = std::make_unique<Lattice>(lmax, interaction);
    } catch (...) {
        FreeComplexMatrix(xOdd);
        FreeComplexMatrix(xEven);
        throw;
    }
    FreeComplexMatrix(xOdd);
    FreeComplexMatrix(xEven);
    m_latticeKey = std::make_unique<Key>(lmax, K, kPlane, lattice, false, elm);
    ++m_latticeComputations;
    return *m_lattice;
}

void ComputeSlabInteratomic(int lmax, const CSlab& slab, Complex K, const double k[3],
                            const CReciprocalLattice& lattice, const double* elm,
                            bool volumeCorrection, CScatterMatrix* target, CSlabShared* shared) {
    target->Zero();
    const int nbeams = lattice.N;
    const int nlm = (lmax + 1) * (lmax + 1);
    if (slab.atoms.size() > 0 && lmax >= 1) {
        std::unique_ptr<CSlabShared> local;
        if (shared == nullptr) shared = (local = std::make_unique<CSlabShared>()).get();
        const CSlabWaves& waves = shared->Waves(lmax, K, k, lattice, volumeCorrection);
        // The lattice sums depend on K, the in-plane wave vector and the
        // lattice only: one XMAT serves every atom of every slab.
        CSlabShared::Lattice& blocks = shared->Blocks(lmax, K, k, lattice, elm);
        CBlock& blockA = blocks.a;
        CBlock& blockB = blocks.b;

        CMultipoleAmplitudes scattered(lmax);
        Complex te[constants::kMaxLmax + 1], th[constants::kMaxLmax + 1];
        Complex xE[2][kMaxHarmonics], xH[2][kMaxHarmonics];
        for (int a = 0; a < slab.atoms.size(); ++a) {
            std::unique_ptr<CAtom> atom(slab.atoms[a]->Clone());
            if (atom->DependsOnTransfer())
                Fail("Error in MS.INTERATOMIC: atoms made by NewElementAtom scatter with a "
                     "factor that depends on q and cannot be used in this mode; use "
                     "NewAtom(symbol, q)\n");
            atom->Prepare(lmax, K, 1.0);
            for (int l = 0; l <= lmax; ++l)
                te[l] = th[l] = Complex();
            atom->GetIsotropicT(te, th, lmax);
            blockA.Factorise(te, th);
            blockB.Factorise(te, th);
            const Vec3& r = slab.positions[a];
            for (int g = 0; g < nbeams; ++g)
                for (int din = 0; din < 2; ++din) {
                    for (int i = 0; i < nlm; ++i) {
                        scattered.E[i] = CAmplitudePair();
                        scattered.H[i] = CAmplitudePair();
                    }
                    atom->ScatterMultipoles(scattered, waves.incident[2 * g + din]);
                    for (int p = 0; p < 2; ++p) {
                        for (int i = 0; i < nlm; ++i)
                            xE[p][i] = xH[p][i] = Complex();
                        blockA.Solve(scattered, p, xE[p], xH[p]);
                        blockB.Solve(scattered, p, xE[p], xH[p]);
                    }
                    waves.AddScattered(target, r, g, din,
                                       [&](const CMultipoleAmplitudes& delta, int, int po, int pi) {
                                           Complex sum;
                                           for (int i = 1; i < nlm; ++i)
                                               sum += delta.E[i].v[po] * xE[pi][i] +
                                                      delta.H[i].v[po] * xH[pi][i];
                                           return sum;
                                       });
                }
        }
    }
    CSlabWaves::AddUnitTransmission(target);
}
