#include "engine/SlabScattering.h"

#include "base/ComplexMatrix.h"
#include "base/Constants.h"
#include "base/Error.h"
#include "base/LinearAlgebraLibrary.h"
#include "engine/LatticeSums.h"
#include "engine/PlaneScattering.h"
#include "engine/ScatterMatrix.h"
#include "engine/WaveFunctions.h"
#include "setup/CReciprocalLattice.h"
#include "setup/CSlab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tessarin {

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
                       bool volumeCorrection) {
    Compute(lmax, K, k, lattice, volumeCorrection);
}

void CSlabWaves::Compute(int l, Complex K, const double k[3], const CReciprocalLattice& lattice,
                         bool volumeCorrection) {
    const bool reversed = k[2] < 0.0;
    if (nbeams != lattice.N || lmax != l || incident.size() != 2 * lattice.N) {
        nbeams = lattice.N;
        lmax = l;
        kx.assign(nbeams, Complex());
        ky.assign(nbeams, Complex());
        kz.assign(nbeams, Complex());
        const CMultipoleAmplitudes empty(lmax);
        incident.assign(2 * nbeams, empty);
        outgoing.assign(2 * nbeams, empty);
    }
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

// ---------------------------------------------------------------------------
// Working copies of the atoms
// ---------------------------------------------------------------------------

namespace {

// The atom a slab routine works on: the kept copy of `original` when the
// shared part has one, otherwise a clone owned here.
class CWorkingAtom {
public:
    CWorkingAtom(CSlabShared& shared, const CAtom* original)
        : m_atom(shared.atoms.CopyOf(original)) {
        if (m_atom == nullptr) {
            m_owned.reset(original->Clone());
            m_atom = m_owned.get();
        }
    }
    CAtom* operator->() const { return m_atom; }

private:
    CAtom* m_atom;
    std::unique_ptr<CAtom> m_owned;
};

} // namespace

// ---------------------------------------------------------------------------
// Scratch of the slab routines
// ---------------------------------------------------------------------------

struct CSlabShared::Scratch {
    int lmax = -1;
    int nbeams = -1;
    bool interatomic = false;       // the arrays of that mode are sized
    CMultipoleAmplitudes scattered; // one wave's scattered multipoles
    // The change of the dipole entry for each outgoing wave, for atoms
    // whose charge scattering depends on the momentum transfer.
    CVector<Complex> correction;
    // Interatomic mode: the right-hand sides of both blocks, one column per
    // incident wave and polarization (4 x beams columns), solved in place.
    CVector<Complex> rhsA, rhsB;
    // Interatomic mode: the outgoing projections and the solutions, one row
    // per wave and polarization, E and H of each multipole side by side.
    CVector<Complex> projections, solutions;
    // Interatomic mode: the scattered amplitude of every pair of waves and
    // polarizations (4 x beams rows and columns).
    CVector<Complex> amplitudes;
    // The atoms in the order they are taken (ComputeSlabPlanes: front to
    // back along the light).
    CVector<int> order;
    // ComputeSlabPlanes: the planes of a slab joined so far (made on first
    // need), the scratch of SolvePlane, and of a plane solved in the
    // multipoles of its atoms (r of them, 4 x beams waves): U and V^T (4
    // beams x r each), the r x r system and its pivots.
    std::unique_ptr<CScatterMatrix> joined;
    CPlaneWork planeWork;
    CVector<Complex> u, vt, atomSystem;
    CVector<int> atomPivots;

    CScatterMatrix& Joined(int n) {
        if (!joined || joined->N != n) joined = std::make_unique<CScatterMatrix>(n);
        return *joined;
    }
};

CSlabShared::Scratch& CSlabShared::Work(int lmax, int nbeams, bool interatomic) {
    if (!m_scratch) m_scratch = std::make_unique<Scratch>();
    Scratch& s = *m_scratch;
    if (s.lmax != lmax || s.nbeams != nbeams) {
        s.lmax = lmax;
        s.nbeams = nbeams;
        s.scattered = CMultipoleAmplitudes(lmax);
        s.correction.assign(2 * nbeams, Complex());
        s.interatomic = false;
    }
    // The interatomic arrays (the amplitudes as large as one slab matrix)
    // only where that mode asks for them.
    if (interatomic && !s.interatomic) {
        const int blockSize = lmax * (lmax + 2); // a block: every (l, m) of l >= 1
        s.rhsA.assign(blockSize * 4 * nbeams, Complex());
        s.rhsB.assign(blockSize * 4 * nbeams, Complex());
        s.projections.assign(4 * nbeams * 2 * blockSize, Complex());
        s.solutions.assign(4 * nbeams * 2 * blockSize, Complex());
        s.amplitudes.assign(16 * nbeams * nbeams, Complex());
        s.interatomic = true;
    }
    return s;
}

namespace {

// Adds to target the waves that the atoms slab.atoms[atoms[0 .. count)] scatter
// once (single scattering, no unit transmission), each a working copy of
// its model prepared with lmax, K and the layer value, at its position with
// z taken from `height` (Angstrom).
void AddSingleScattering(int lmax, const CSlab& slab, const int* atoms, int count,
                         double layerValue, Complex K, double height, const CSlabWaves& waves,
                         CSlabShared& shared, CSlabShared::Scratch& work, CScatterMatrix* target) {
    const int nbeams = waves.nbeams;
    const int nlm = (lmax + 1) * (lmax + 1);
    CMultipoleAmplitudes& scattered = work.scattered;
    CVector<Complex>& correction = work.correction;
    const int dipoleEnd = lmax >= 1 ? 4 : 1; // entries of l = 1: 1 ... 3
    for (int n = 0; n < count; ++n) {
        const int a = atoms[n];
        const CWorkingAtom atom(shared, slab.atoms[a]);
        atom->Prepare(lmax, K, layerValue);
        const bool transfer = atom->DependsOnTransfer();
        Vec3 r = slab.positions[a];
        r.z -= height;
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
                waves.AddScattered(target, r, g, din,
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

// The matrices of one plane of the atoms slab.atoms[atoms[0 .. count)] (none
// of them with a factor that depends on the momentum transfer), at height 0,
// from the multiple scattering between the atoms: with U the outgoing
// expansions (row: outgoing wave and polarization; column: atom and
// multipole, E of l >= 1) and V the scattered multipoles of every incident
// wave (row: atom and multipole), both with the in-plane phases of the
// atoms, the single scattering is S = U V, and
//   M - I = S (I - S/2)^-1 = U (I - V U / 2)^-1 V,
// a system in the multipoles of the atoms instead of the waves: G = V U
// carries the waves one atom emits, at the plane's mean of both sides, onto
// every atom of the plane.  Same M as SolvePlane on S, up to rounding.
void SolvePlaneInAtomSpace(int lmax, const CSlab& slab, const int* atoms, int count,
                           double layerValue, Complex K, const CSlabWaves& waves,
                           CSlabShared& shared, CSlabShared::Scratch& work,
                           CScatterMatrix* target) {
    const int nbeams = waves.nbeams;
    const int n = 2 * nbeams, m = 2 * n; // waves and polarizations: W = d n + 2 g + p
    const int nlm = (lmax + 1) * (lmax + 1), per = nlm - 1, r = count * per;
    work.u.assign(m * r, Complex());
    work.vt.assign(m * r, Complex());
    work.atomSystem.assign(r * r, Complex());
    work.atomPivots.assign(r, 0);
    Complex* u = work.u.data();   // m x r
    Complex* vt = work.vt.data(); // m x r: V transposed, then X transposed
    CMultipoleAmplitudes& scattered = work.scattered;
    for (int t = 0; t < count; ++t) {
        const int a = atoms[t];
        const CWorkingAtom atom(shared, slab.atoms[a]);
        atom->Prepare(lmax, K, layerValue);
        const Vec3& r0 = slab.positions[a];
        for (int g = 0; g < nbeams; ++g) {
            const Complex inPlane = waves.kx[g] * r0.x + waves.ky[g] * r0.y;
            const Complex in = ExpI(inPlane), out = ExpI(-inPlane);
            for (int d = 0; d < 2; ++d) {
                const int w = 2 * g + d;
                for (int i = 0; i < nlm; ++i) {
                    scattered.E[i] = CAmplitudePair();
                    scattered.H[i] = CAmplitudePair();
                }
                atom->ScatterMultipoles(scattered, waves.incident[w]);
                const CMultipoleAmplitudes& delta = waves.outgoing[w];
                for (int p = 0; p < 2; ++p) {
                    const int W = d * n + 2 * g + p;
                    for (int i = 1; i < nlm; ++i) {
                        vt[W * r + t * per + i - 1] = in * scattered.E[i].v[p];
                        u[W * r + t * per + i - 1] = out * delta.E[i].v[p];
                    }
                }
            }
        }
    }
    // I - G/2 held column by column: (U^T V^T) transposed is G.
    Complex* system = work.atomSystem.data();
    LibraryProductGeneral(system, u, true, vt, false, r, r, m);
    for (int e = 0; e < r * r; ++e)
        system[e] = -0.5 * system[e];
    for (int i = 0; i < r; ++i)
        system[i * r + i] += Complex(1.0);
    LibraryLuFactorColumns(system, work.atomPivots.data(), r);
    LibraryLuSolveColumns(system, work.atomPivots.data(), vt, r, m);
    // Block (dout, din) of M - I: the rows of U of dout times the columns of
    // X of din.
    const ComplexMatrix blocks[2][2] = {{target->Tf, target->Rb}, {target->Rf, target->Tb}};
    for (int dout = 0; dout < 2; ++dout)
        for (int din = 0; din < 2; ++din)
            LibraryProductTransposed(blocks[dout][din][0], u + dout * n * r, vt + din * n * r, n, n,
                                     r);
    for (int i = 0; i < n; ++i) {
        target->Tf[i][i] += Complex(1.0);
        target->Tb[i][i] += Complex(1.0);
    }
}

// Moves a plane computed at height 0 to the height z (Angstrom): element
// (out, in) gains the phase exp(i (q_in,z - q_out,z) z) of the waves'
// z components.
void PlaceAtHeight(CScatterMatrix* plane, const CSlabWaves& waves, double z) {
    if (z == 0.0) return;
    const int nbeams = waves.nbeams;
    const ComplexMatrix blocks[2][2] = {{plane->Tf, plane->Rb}, {plane->Rf, plane->Tb}};
    for (int dout = 0; dout < 2; ++dout)
        for (int din = 0; din < 2; ++din)
            for (int gp = 0; gp < nbeams; ++gp)
                for (int g = 0; g < nbeams; ++g) {
                    const Complex qz = din == 0 ? waves.kz[g] : -waves.kz[g];
                    const Complex qzp = dout == 0 ? waves.kz[gp] : -waves.kz[gp];
                    const Complex phase = ExpI((qz - qzp) * z);
                    for (int po = 0; po < 2; ++po)
                        for (int pi = 0; pi < 2; ++pi)
                            blocks[dout][din][2 * gp + po][2 * g + pi] *= phase;
                }
}

} // namespace

bool PlaneInAtomSpace(int atoms, bool transfer, int lmax, int nbeams) {
    const int r = atoms * ((lmax + 1) * (lmax + 1) - 1);
    return !transfer && lmax >= 1 && r <= nbeams;
}

void ComputeSlabIndependent(int lmax, const CSlab& slab, double layerValue, Complex K,
                            const double k[3], const CReciprocalLattice& lattice,
                            bool volumeCorrection, CScatterMatrix* target, CSlabShared* shared) {
    target->Zero();
    const int count = slab.atoms.size();
    if (count > 0) {
        std::unique_ptr<CSlabShared> local;
        if (shared == nullptr) shared = (local = std::make_unique<CSlabShared>()).get();
        const CSlabWaves& waves = shared->Waves(lmax, K, k, lattice, volumeCorrection);
        CSlabShared::Scratch& work = shared->Work(lmax, lattice.N, false);
        work.order.assign(count, 0);
        for (int a = 0; a < count; ++a)
            work.order[a] = a;
        AddSingleScattering(lmax, slab, work.order.data(), count, layerValue, K, 0.0, waves,
                            *shared, work, target);
    }
    CSlabWaves::AddUnitTransmission(target);
}

void ComputeSlabPlanes(int lmax, const CSlab& slab, double layerValue, Complex K, const double k[3],
                       const CReciprocalLattice& lattice, bool volumeCorrection,
                       CScatterMatrix* target, CSlabShared* shared, EMatrixProduct product) {
    const int count = slab.atoms.size();
    if (count == 0) {
        target->SetIdentity();
        return;
    }
    std::unique_ptr<CSlabShared> local;
    if (shared == nullptr) shared = (local = std::make_unique<CSlabShared>()).get();
    // The physical amplitudes (with 1/kz'), which the field at the planes
    // needs; without the volume correction they are rescaled at the end.
    const CSlabWaves& waves = shared->Waves(lmax, K, k, lattice, true);
    CSlabShared::Scratch& work = shared->Work(lmax, lattice.N, false);
    const int n = 2 * lattice.N;

    // The atoms front to back along the light (ties by list order); a plane
    // is a run of atoms at one height.
    const double along = k[2] < 0.0 ? -1.0 : 1.0;
    work.order.assign(count, 0);
    for (int a = 0; a < count; ++a)
        work.order[a] = a;
    std::sort(work.order.begin(), work.order.end(), [&](int a, int b) {
        const double za = along * slab.positions[a].z, zb = along * slab.positions[b].z;
        return za < zb || (za == zb && a < b);
    });

    // Each plane computed in target at height 0 (in the multipoles of its
    // atoms when that is the smaller system, else in the waves), moved to
    // its height (so it is referred to the slab's reference point on both
    // sides, as the slab is), and joined front to back with all multiple
    // reflections.
    bool first = true;
    for (int begin = 0; begin < count;) {
        int end = begin + 1;
        while (end < count &&
               slab.positions[work.order[end]].z == slab.positions[work.order[begin]].z)
            ++end;
        const int* atoms = work.order.data() + begin;
        const double height = slab.positions[atoms[0]].z;
        bool transfer = false;
        for (int t = 0; t < end - begin; ++t)
            transfer = transfer || slab.atoms[atoms[t]]->DependsOnTransfer();
        if (PlaneInAtomSpace(end - begin, transfer, lmax, lattice.N)) {
            SolvePlaneInAtomSpace(lmax, slab, atoms, end - begin, layerValue, K, waves, *shared,
                                  work, target);
        } else {
            target->Zero();
            AddSingleScattering(lmax, slab, atoms, end - begin, layerValue, K, height, waves,
                                *shared, work, target);
            SolvePlane(target, &work.planeWork);
        }
        PlaceAtHeight(target, waves, height);
        const bool only = begin == 0 && end == count;
        if (!only) {
            CScatterMatrix& joined = work.Joined(n);
            if (first)
                joined = *target;
            else
                PairLayers(&joined, *target, product);
            if (end == count) *target = joined;
        }
        first = false;
        begin = end;
    }

    if (!volumeCorrection) {
        // Every scattered amplitude times the z component of its outgoing
        // wave vector (signed as the wave travels), as the single scattering
        // gives it without the factor 1/kz'.
        for (int gp = 0; gp < lattice.N; ++gp) {
            const Complex kz = waves.kz[gp];
            for (int i = 2 * gp; i < 2 * gp + 2; ++i)
                for (int j = 0; j < n; ++j) {
                    const Complex unit(i == j ? 1.0 : 0.0);
                    target->Tf[i][j] = unit + kz * (target->Tf[i][j] - unit);
                    target->Rb[i][j] = kz * target->Rb[i][j];
                    target->Rf[i][j] = -(kz * target->Rf[i][j]);
                    target->Tb[i][j] = unit - kz * (target->Tb[i][j] - unit);
                }
        }
    }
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

// One term of an element of Omega: coefficient times the element of the
// interaction matrix X_odd (odd) or X_even of XMAT at (row, column).
struct COmegaTerm {
    double coefficient;
    bool odd;
    int row;
    int column;
};

// The terms of the elements of Omega, fixed by the cut-off alone.  X(l1, m1;
// l2, m2) is the element of the interaction matrices of XMAT in the row of
// (l1, m1) and the column of (l2, m2); a multipole that does not exist
// gives no term.  Per element the terms are summed in the order written and
// the sum is multiplied by the element's scale:
//   same class:      scale N, terms m m' X(l',m'; l,m), s-(l,m) s-(l',m')/2
//                    X(l',m'-1; l,m-1), s+(l,m) s+(l',m')/2 X(l',m'+1; l,m+1);
//   different class: scale (2l+1) N, terms (-1)^m sqrt(8 pi/3) G+ s+(l',m')/2
//                    X(l',m'+1; l-1,m+1), (-1)^(m+1) sqrt(8 pi/3) G- s-(l',m')/2
//                    X(l',m'-1; l-1,m-1), m' sqrt((l+m)(l-m)/((2l-1)(2l+1)))
//                    X(l',m'; l-1,m),
// N = 1/sqrt(l(l+1) l'(l'+1)), G+ = GauntIntegral(l-1, m+1, 1, -1, l, -m),
// G- = GauntIntegral(l-1, m-1, 1, 1, l, -m), row (l, m), column (l', m').
class COmegaTerms {
public:
    explicit COmegaTerms(int lmax) : m_lmax(lmax) {}

    void Add(double coefficient, int l1, int m1, int l2, int m2) {
        if (l1 < 0 || l2 < 0 || l1 > m_lmax || l2 > m_lmax) return;
        if (std::abs(m1) > l1 || std::abs(m2) > l2) return;
        if ((l1 + m1) % 2 != 0)
            terms.push_back({coefficient, true, (l1 * l1 + m1 - 1) / 2, (l2 * l2 + m2 - 1) / 2});
        else
            terms.push_back(
                {coefficient, false, (l1 * l1 + 2 * l1 + m1) / 2, (l2 * l2 + 2 * l2 + m2) / 2});
    }

    // Same parity class, row (l, m), column (lp, mp); returns the scale.
    double Same(int l, int m, int lp, int mp) {
        Add(double(m * mp), lp, mp, l, m);
        Add(0.5 * SMinus(l, m) * SMinus(lp, mp), lp, mp - 1, l, m - 1);
        Add(0.5 * SPlus(l, m) * SPlus(lp, mp), lp, mp + 1, l, m + 1);
        return 1.0 / std::sqrt(double(l * (l + 1) * lp * (lp + 1)));
    }

    // Different parity classes, row (l, m), column (lp, mp); returns the scale.
    double Cross(int l, int m, int lp, int mp) {
        constexpr double kRootEightPiThird = 2.8944050182330705;
        const double n = 1.0 / std::sqrt(double(l * (l + 1) * lp * (lp + 1)));
        if (std::abs(m + 1) <= l - 1) {
            const double g = GauntIntegral(l - 1, m + 1, 1, -1, l, -m, m_lmax);
            const double sign = (m % 2 == 0) ? 1.0 : -1.0;
            Add(sign * kRootEightPiThird * g * 0.5 * SPlus(lp, mp), lp, mp + 1, l - 1, m + 1);
        }
        if (std::abs(m - 1) <= l - 1) {
            const double g = GauntIntegral(l - 1, m - 1, 1, 1, l, -m, m_lmax);
            const double sign = (m % 2 == 0) ? -1.0 : 1.0;
            Add(sign * kRootEightPiThird * g * 0.5 * SMinus(lp, mp), lp, mp - 1, l - 1, m - 1);
        }
        if (std::abs(m) <= l - 1)
            Add(double(mp) * std::sqrt(double((l + m) * (l - m)) / ((2 * l - 1) * (2 * l + 1))), lp,
                mp, l - 1, m);
        return double(2 * l + 1) * n;
    }

    CVector<COmegaTerm> terms;

private:
    int m_lmax;
};

// One block: its multipoles, the terms of its lattice part Omega (fixed by
// the cut-off), Omega of the current light, the matrix M of the current atom
// (factorised) and its pivots.
struct CBlock {
    CVector<BlockEntry> entries;
    CVector<COmegaTerm> terms;
    CVector<int> termEnd; // element r n + c: its terms end here (start: the previous end)
    CVector<double> scale;
    ComplexMatrix omega = nullptr;
    ComplexMatrix m = nullptr;
    CVector<int> pivots;

    CBlock(int lmax, bool blockA) {
        BlockLayout(lmax, blockA, entries);
        const int n = entries.size();
        omega = AllocComplexMatrix(n, n);
        m = AllocComplexMatrix(n, n);
        pivots.assign(n, 0);
        COmegaTerms build(lmax);
        termEnd.assign(n * n, 0);
        scale.assign(n * n, 0.0);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const BlockEntry& a = entries[r];
                const BlockEntry& b = entries[c];
                scale[r * n + c] = a.odd == b.odd ? build.Same(a.l, a.m, b.l, b.m)
                                                  : build.Cross(a.l, a.m, b.l, b.m);
                termEnd[r * n + c] = build.terms.size();
            }
        terms = build.terms;
    }
    ~CBlock() {
        FreeComplexMatrix(omega);
        FreeComplexMatrix(m);
    }
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;

    int Size() const { return entries.size(); }

    // Omega from the interaction matrices of XMAT.
    void FillOmega(ComplexMatrix xOdd, ComplexMatrix xEven) {
        const int n = entries.size();
        int t = 0;
        for (int e = 0; e < n * n; ++e) {
            Complex v;
            for (; t < termEnd[e]; ++t) {
                const COmegaTerm& term = terms[t];
                v += term.coefficient * (term.odd ? xOdd : xEven)[term.row][term.column];
            }
            omega[e / n][e % n] = scale[e] * v;
        }
    }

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

    // Column `column` of the right-hand sides rhs (count columns): the
    // block's part of component p of the scattered amplitudes b.
    void Gather(const CMultipoleAmplitudes& b, int p, Complex* rhs, int column, int count) const {
        const int n = entries.size();
        for (int r = 0; r < n; ++r) {
            const BlockEntry& a = entries[r];
            const int i = Index(a.l, a.m);
            rhs[r * count + column] = a.electric ? b.E[i].v[p] : b.H[i].v[p];
        }
    }

    // x = M^-1 v for every column of rhs, in place.
    void Solve(Complex* rhs, int count) {
        const int n = entries.size();
        if (n > 0) LuSolveMany(m, pivots.data(), rhs, n, count);
    }

    // Writes column `column` of the solutions back into xE, xH (indexed
    // l^2 + l + m).
    void Scatter(const Complex* rhs, int column, int count, Complex* xE, Complex* xH) const {
        const int n = entries.size();
        for (int r = 0; r < n; ++r) {
            const BlockEntry& a = entries[r];
            (a.electric ? xE : xH)[Index(a.l, a.m)] = rhs[r * count + column];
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

    void Set(int l, Complex kappa, const double kv[3], const CReciprocalLattice& lattice, bool flag,
             const double* table) {
        lmax = l;
        K = kappa;
        for (int i = 0; i < 3; ++i)
            k[i] = kv[i];
        volumeCorrection = flag;
        elm = table;
        A1 = lattice.A1;
        A2 = lattice.A2;
        area = lattice.area;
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

// The interaction matrices of XMAT and both blocks for one cut-off (their
// matrices M are scratch of the slab being computed).
struct CSlabShared::Lattice {
    int lmax;
    ComplexMatrix xOdd, xEven;
    CBlock a, b;
    explicit Lattice(int l)
        : lmax(l), xOdd(AllocComplexMatrix(l * (l + 1) / 2, l * (l + 1) / 2)),
          xEven(AllocComplexMatrix((l + 1) * (l + 2) / 2, (l + 1) * (l + 2) / 2)), a(l, true),
          b(l, false) {}
    ~Lattice() {
        FreeComplexMatrix(xOdd);
        FreeComplexMatrix(xEven);
    }
    Lattice(const Lattice&) = delete;
    Lattice& operator=(const Lattice&) = delete;
};

CSlabShared::CSlabShared()
    : m_wavesKey(std::make_unique<Key>()), m_latticeKey(std::make_unique<Key>()) {}
CSlabShared::~CSlabShared() = default;

const CSlabWaves& CSlabShared::Waves(int lmax, Complex K, const double k[3],
                                     const CReciprocalLattice& lattice, bool volumeCorrection) {
    if (m_wavesValid && m_wavesKey->Matches(lmax, K, k, lattice, volumeCorrection, nullptr))
        return m_waves;
    m_wavesValid = false; // until every wave is computed (DLMKG may throw)
    m_waves.Compute(lmax, K, k, lattice, volumeCorrection);
    m_wavesKey->Set(lmax, K, k, lattice, volumeCorrection, nullptr);
    m_wavesValid = true;
    ++m_waveComputations;
    return m_waves;
}

CSlabShared::Lattice& CSlabShared::Blocks(int lmax, Complex K, const double k[3],
                                          const CReciprocalLattice& lattice, const double* elm,
                                          const MessageHandler& messages) {
    // Only the in-plane part of k enters the lattice sums.
    const double kPlane[3] = {k[0], k[1], 0.0};
    if (m_latticeValid && m_latticeKey->Matches(lmax, K, kPlane, lattice, false, elm))
        return *m_lattice;
    m_latticeValid = false; // until the blocks are filled (XMAT may throw)
    if (!m_lattice || m_lattice->lmax != lmax) {
        m_lattice.reset();
        m_lattice = std::make_unique<Lattice>(lmax);
    }
    XMAT(m_lattice->xOdd, m_lattice->xEven, lmax, K, Vec2{k[0], k[1]}, lattice.A1, lattice.A2, elm,
         messages);
    m_lattice->a.FillOmega(m_lattice->xOdd, m_lattice->xEven);
    m_lattice->b.FillOmega(m_lattice->xOdd, m_lattice->xEven);
    m_latticeKey->Set(lmax, K, kPlane, lattice, false, elm);
    m_latticeValid = true;
    ++m_latticeComputations;
    return *m_lattice;
}

void ComputeSlabInteratomic(int lmax, const CSlab& slab, Complex K, const double k[3],
                            const CReciprocalLattice& lattice, const double* elm,
                            bool volumeCorrection, CScatterMatrix* target, CSlabShared* shared,
                            const MessageHandler& messages) {
    target->Zero();
    const int nbeams = lattice.N;
    const int nlm = (lmax + 1) * (lmax + 1);
    if (slab.atoms.size() > 0 && lmax >= 1) {
        std::unique_ptr<CSlabShared> local;
        if (shared == nullptr) shared = (local = std::make_unique<CSlabShared>()).get();
        const CSlabWaves& waves = shared->Waves(lmax, K, k, lattice, volumeCorrection);
        // The lattice sums depend on K, the in-plane wave vector and the
        // lattice only: one XMAT serves every atom of every slab.
        CSlabShared::Lattice& blocks = shared->Blocks(lmax, K, k, lattice, elm, messages);
        CBlock& blockA = blocks.a;
        CBlock& blockB = blocks.b;
        CSlabShared::Scratch& work = shared->Work(lmax, nbeams, true);
        CMultipoleAmplitudes& scattered = work.scattered;
        // One column per incident wave 2g + din and polarization p: 2 (2g + din) + p.
        const int columns = 4 * nbeams;
        Complex* rhsA = work.rhsA.data();
        Complex* rhsB = work.rhsB.data();

        // The projections onto every outgoing wave 2g' + dout and
        // polarization po (row 2 (2g' + dout) + po) and the solutions of every
        // column: the E and H entries of each (l, m), l >= 1, side by side.
        const int stride = 2 * (nlm - 1);
        Complex* projections = work.projections.data();
        Complex* solutions = work.solutions.data();
        Complex* amplitudes = work.amplitudes.data();
        for (int out = 0; out < 2 * nbeams; ++out)
            for (int po = 0; po < 2; ++po) {
                const CMultipoleAmplitudes& delta = waves.outgoing[out];
                Complex* d = projections + (2 * out + po) * stride;
                for (int i = 1; i < nlm; ++i) {
                    d[2 * (i - 1)] = delta.E[i].v[po];
                    d[2 * (i - 1) + 1] = delta.H[i].v[po];
                }
            }

        Complex te[constants::kMaxLmax + 1], th[constants::kMaxLmax + 1];
        Complex xE[kMaxHarmonics], xH[kMaxHarmonics];
        for (int a = 0; a < slab.atoms.size(); ++a) {
            const CWorkingAtom atom(*shared, slab.atoms[a]);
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
            // The scattered multipoles of every incident wave, solved in both
            // blocks at once.
            for (int w = 0; w < 2 * nbeams; ++w) {
                for (int i = 0; i < nlm; ++i) {
                    scattered.E[i] = CAmplitudePair();
                    scattered.H[i] = CAmplitudePair();
                }
                atom->ScatterMultipoles(scattered, waves.incident[w]);
                for (int p = 0; p < 2; ++p) {
                    blockA.Gather(scattered, p, rhsA, 2 * w + p, columns);
                    blockB.Gather(scattered, p, rhsB, 2 * w + p, columns);
                }
            }
            blockA.Solve(rhsA, columns);
            blockB.Solve(rhsB, columns);
            // The solutions of every column, E and H of each (l, m) side by
            // side (entries l >= 1), in the layout of the projections.
            for (int w = 0; w < 2 * nbeams; ++w)
                for (int p = 0; p < 2; ++p) {
                    for (int i = 0; i < nlm; ++i)
                        xE[i] = xH[i] = Complex();
                    blockA.Scatter(rhsA, 2 * w + p, columns, xE, xH);
                    blockB.Scatter(rhsB, 2 * w + p, columns, xE, xH);
                    Complex* x = solutions + (2 * w + p) * stride;
                    for (int i = 1; i < nlm; ++i) {
                        x[2 * (i - 1)] = xE[i];
                        x[2 * (i - 1) + 1] = xH[i];
                    }
                }
            // Every projection of every solution at once:
            // amplitudes[2 out + po][2 w + pi] = projection (out, po) . solution (w, pi).
            LibraryProductTransposed(amplitudes, projections, solutions, columns, columns, stride);
            const Vec3& r = slab.positions[a];
            for (int g = 0; g < nbeams; ++g)
                for (int din = 0; din < 2; ++din) {
                    const int w = 2 * g + din;
                    waves.AddScattered(target, r, g, din,
                                       [&](const CMultipoleAmplitudes&, int out, int po, int pi) {
                                           return amplitudes[(2 * out + po) * columns + 2 * w + pi];
                                       });
                }
        }
    }
    CSlabWaves::AddUnitTransmission(target);
}

} // namespace tessarin
