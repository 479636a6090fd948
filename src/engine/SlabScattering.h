// The scattering matrices of one slab of atoms in the plane-wave basis of the
// beams.
//
// Every incident beam (both polarizations at once: component 0 pi, along
// e_theta, component 1 sigma, along e_phi of the beam's own direction) is
// expanded into vector spherical waves about each atom (IncidentMultipoles),
// scattered by the atom's t-matrix (CAtom::ScatterMultipoles) and re-expanded
// into outgoing plane waves on both sides of the slab (DLMKG).  Per incident
// beam g and outgoing beam g' (column 2g + p_in, row 2g' + p_out):
//
//   incident      outgoing      s    matrix
//   (kx, ky, +kz) (kx', ky', +kz')  -1   Tf
//   (kx, ky, +kz) (kx', ky', -kz')  +1   Rf
//   (kx, ky, -kz) (kx', ky', -kz')  +1   Tb
//   (kx, ky, -kz) (kx', ky', +kz')  -1   Rb
//
// with kz = ComplexSqrt(K^2 - kx^2 - ky^2), negated when the incident k.z < 0
// (the stack follows the light: its front is where the light enters, so the
// same script at theta and at 180 - theta describes mirror-image slabs: an
// atom at +z lies behind the slab centre for the one and in front of it for
// the other).  An
// atom at r adds exp(i (q - q').r) times its scattered amplitude; the
// unscattered wave adds 1 to the diagonals of Tf and Tb.  Positions are
// relative to the slab's reference point; the builder moves the reference
// planes to the slab's faces afterwards (ShiftReferencePlanes).
//
// One plane of scalar atoms (factor f, one per cell of area A) thus scatters
// once with Tf - 1 = s and Rf = s P in the specular beam, s = -2 pi i r_e f /
// (A kz+), P = 1 for sigma and cos 2 alpha for pi (alpha the glancing angle),
// for light from either side.  This single scattering is the slab in mode
// KINEMATIC (ComputeSlabIndependent).  In the modes NONE and LAYER the atoms
// of a plane are driven by the field at the plane, their own waves included
// (PlaneScattering.h: sigma t = 1 / (1 - s), r = s / (1 - s)), and the planes
// of a slab scatter each other (ComputeSlabPlanes): single scattering alone
// gains flux, |1 + s|^2 + |s|^2 = 1 + 2 |s|^2 for a clear plane.
#pragma once

#include "atoms/CAtom.h"
#include "base/CVector.h"
#include "base/Complex.h"
#include "base/ComplexMatrix.h"
#include "base/Messages.h"
#include "base/Vec.h"
#include "engine/AtomCopies.h"
#include "engine/Modes.h"

#include <memory>
#include <vector>

namespace tessarin {

class CSlab;
class CReciprocalLattice;
class CScatterMatrix;

// Vector spherical-wave coefficients a(q) of the plane wave of wave vector q
// (q[0..2], 1/Angstrom, complex) in a medium of wave number K, for
// l = 1 ... lmax (l = 0 entries are zero): with c_l = 4 pi i^(l-1)/sqrt(l(l+1)),
// s+ = sqrt((l-m)(l+m+1)), s- = sqrt((l+m)(l-m+1)), Y and the angle factors of q,
//   U = c_l [s-/2 e^{-i phi} Y(l,-m+1) - s+/2 e^{i phi} Y(l,-m-1)],
//   V = c_l [m sin(theta) Y(l,-m) + s+/2 e^{i phi} cos(theta) Y(l,-m-1)
//            + s-/2 e^{-i phi} cos(theta) Y(l,-m+1)],
//   E(l,m) = ((-1)^(m+1) U, (-1)^m i V),  H(l,m) = ((-1)^(m+1) i V, (-1)^(m+1) U)
// as (pi, sigma) pairs (e^{-i phi} the conjugate of e^{i phi}).
// out must hold at least (lmax + 1)^2 entries in both lists; lmax 0 ... 7.
void IncidentMultipoles(Complex K, const Complex q[3], int lmax, CMultipoleAmplitudes& out);

// Coefficients Delta(q') that turn outgoing multipole amplitudes into the
// amplitude of the outgoing plane wave q' (q'[0..2], z component with its
// sign already applied) on one side of a plane of atoms with one atom per
// cell of area A (square Angstrom):
//   Pi = -sign(k.z) 2 pi / (s A K kz')  with the volume correction,
//   Pi = -sign(k.z) 2 pi / (s A K)      without it,
// sign(k.z) = -1 when reversed (the incident light has k.z < 0), else +1;
// with the volume correction this is 2 pi / (A K kz+') for every direction,
// kz+' the root before any negation.  (Without the factor -sign(k.z) a plane
// of atoms would scatter with the wrong sign for light with k.z > 0: correct
// refraction, but absorbers amplifying and circular dichroism reversed.)
// Then with Q_l = (-i)^l Pi / sqrt(l(l+1)) and the angle factors of q':
//   A0 = m Y(l,m), A1 = s+/2 Y(l,m+1), A2 = s-/2 Y(l,m-1),
//   W = cos(theta) (e^{-i phi} A1 + e^{i phi} A2) - sin(theta) A0,
//   D = e^{i phi} A2 - e^{-i phi} A1,
//   H(l,m) = (Q W, i Q D),  E(l,m) = (i Q D, -Q W)   as (pi, sigma).
// out as for IncidentMultipoles.  |kz'| < 1e-10 throws CError
// "Error in DLMKG: wavevector component is too close to machine accuracy\n".
void DLMKG(int lmax, double area, const Complex q[3], int s, Complex K, bool volumeCorrection,
           bool reversed, CMultipoleAmplitudes& out);

// The beams of one slab calculation and the expansion coefficients of every
// incident and outgoing plane wave, shared by all atoms of the slab.  Wave
// direction d = 0 travels along +kz, d = 1 along -kz; entry 2g + d.
struct CSlabWaves {
    CSlabWaves() = default;
    CSlabWaves(int lmax, Complex K, const double k[3], const CReciprocalLattice& lattice,
               bool volumeCorrection);

    // (Re)computes every member for these inputs, in the storage it has when
    // the number of beams and the cut-off are those of the last call.
    void Compute(int lmax, Complex K, const double k[3], const CReciprocalLattice& lattice,
                 bool volumeCorrection);

    // The matrix of the table above for incident direction `in` and outgoing
    // direction `out`.
    static ComplexMatrix Target(CScatterMatrix* target, int in, int out);

    // Adds the waves that an atom at r (Angstrom) sends into every beam when
    // wave 2g + din falls on it: element (2g' + po, 2g + pi) of the target
    // matrix of (din, dout) gains exp(i (q - q').r) * amplitude(delta, out,
    // po, pi), out = 2g' + dout and delta = outgoing[out], where amplitude
    // projects the atom's scattered multipoles for incident polarization pi
    // onto that outgoing wave.
    template <typename Amplitude>
    void AddScattered(CScatterMatrix* target, const Vec3& r, int g, int din,
                      Amplitude amplitude) const {
        const Complex qz = din == 0 ? kz[g] : -kz[g];
        for (int gp = 0; gp < nbeams; ++gp)
            for (int dout = 0; dout < 2; ++dout) {
                const CMultipoleAmplitudes& delta = outgoing[2 * gp + dout];
                const Complex qzp = dout == 0 ? kz[gp] : -kz[gp];
                const Complex x =
                    (kx[g] - kx[gp]) * r.x + (ky[g] - ky[gp]) * r.y + (qz - qzp) * r.z;
                const Complex phase = ExpI(x);
                ComplexMatrix m = Target(target, din, dout);
                for (int po = 0; po < 2; ++po)
                    for (int pi = 0; pi < 2; ++pi)
                        m[2 * gp + po][2 * g + pi] +=
                            phase * amplitude(delta, 2 * gp + dout, po, pi);
            }
    }

    // The momentum transfer |q' - q| (1/Angstrom) from wave `in` to wave
    // `out` (indices 2g + d): the length sqrt(sum |q'_i - q_i|^2) of the
    // difference of the complex wave vectors, which for propagating waves is
    // the momentum transfer itself and stays finite and continuous for
    // evanescent ones.
    double Transfer(int in, int out) const;

    // Adds the unscattered wave: 1 on the diagonals of Tf and Tb.
    static void AddUnitTransmission(CScatterMatrix* target);

    int nbeams = 0;                         // beams of the lattice
    int lmax = -1;                          // angular-momentum cut-off
    CVector<Complex> kx, ky, kz;            // 1/Angstrom; kz negated when k.z < 0
    CVector<CMultipoleAmplitudes> incident; // IncidentMultipoles of each wave
    CVector<CMultipoleAmplitudes> outgoing; // DLMKG of each wave (its s, its side)
};

// What every slab of one light setting shares: the expansion coefficients
// of the beams (CSlabWaves) and, in mode INTERATOMIC, the lattice sums of
// XMAT turned into the lattice part of the multipole blocks.  They depend on
// the cut-off, the wave number K, the incident wave vector k, the lattice
// and its beams (and the volume correction, or the Gaunt table) only, so
// the first slab of a calculation computes them and every later slab with
// the same inputs reuses them; a workspace keeps one, so the next
// calculation at the same light reuses them as well.  Every input is
// compared bit for bit, so a reused value is exactly the one a fresh
// computation would give.  It also holds the scratch of the slab routines
// and the working copies of the model's atoms (atoms), so that a slab
// computed again with the same cut-off and beam count allocates nothing.
// One thread at a time.
class CSlabShared {
public:
    CSlabShared();
    ~CSlabShared();
    CSlabShared(const CSlabShared&) = delete;
    CSlabShared& operator=(const CSlabShared&) = delete;

    // The waves for these inputs (recomputed in place when one differs).
    const CSlabWaves& Waves(int lmax, Complex K, const double k[3],
                            const CReciprocalLattice& lattice, bool volumeCorrection);

    // How often the waves and the lattice blocks were computed (for tests).
    long WaveComputations() const { return m_waveComputations; }
    long LatticeComputations() const { return m_latticeComputations; }

    struct Lattice; // the blocks of mode INTERATOMIC (SlabScattering.cpp)
    // The blocks for these inputs (refilled when one differs).
    // The lattice sums' warnings go to messages.
    Lattice& Blocks(int lmax, Complex K, const double k[3], const CReciprocalLattice& lattice,
                    const double* elm, const MessageHandler& messages);

    struct Scratch; // work arrays of the slab routines (SlabScattering.cpp)
    // The scratch for this cut-off and beam count (with the arrays of mode
    // INTERATOMIC when asked).
    Scratch& Work(int lmax, int nbeams, bool interatomic);

    CAtomCopies atoms; // working copies of the model's atoms

private:
    struct Key;
    std::unique_ptr<Key> m_wavesKey;
    CSlabWaves m_waves;
    bool m_wavesValid = false;
    std::unique_ptr<Key> m_latticeKey;
    std::unique_ptr<Lattice> m_lattice;
    bool m_latticeValid = false;
    std::unique_ptr<Scratch> m_scratch;
    long m_waveComputations = 0;
    long m_latticeComputations = 0;
};

// Slab matrices of single scattering (mode KINEMATIC): each atom (a working
// copy of its model: shared->atoms when bound, else a clone; prepared with
// lmax, K and the layer value) scatters every incident beam once through
// its electric multipoles; the contributions are added and 1 is added to the
// diagonals of Tf and Tb.  An atom whose charge scattering depends on the momentum
// transfer (CAtom::DependsOnTransfer) scatters each pair of waves with its
// factor at q = Transfer(in, out): the forward beam with q = 0, every other
// pair with its own q.  k: incident wave vector (1/Angstrom) whose in-plane part and
// z sign set the beams; K: wave number (1/Angstrom).  target must have
// dimension 2 x lattice.N; its four matrices are overwritten, nothing else.
// shared: the waves of earlier slabs at the same light (null: computed here).
void ComputeSlabIndependent(int lmax, const CSlab& slab, double layerValue, Complex K,
                            const double k[3], const CReciprocalLattice& lattice,
                            bool volumeCorrection, CScatterMatrix* target,
                            CSlabShared* shared = nullptr);

// Slab matrices with the multiple scattering between all its atoms solved
// within the beam basis (modes NONE and LAYER).  The atoms are taken as
// planes, the atoms of one height z; each plane's single scattering S (as in
// ComputeSlabIndependent) becomes the plane's matrices (I + S/2)(I - S/2)^-1
// (PlaneScattering.h: the atoms driven by the field at the plane, the
// incident waves and their own), solved in the waves (SolvePlane) or, the
// smaller system where the factors do not depend on the momentum transfer,
// in the multipoles of the plane's atoms (PlaneInAtomSpace); the planes are
// joined front to back along the light with all multiple reflections
// (PairLayers with the given product).  For atoms without
// absorption the slab conserves flux exactly (propagating beams, volume
// correction on).  Without the volume correction every scattered amplitude
// (the matrices less the unit transmission) is then multiplied by the z
// component of its outgoing wave vector, signed as the wave travels, as in
// the single scattering.  Arguments and failures as ComputeSlabIndependent.
void ComputeSlabPlanes(int lmax, const CSlab& slab, double layerValue, Complex K, const double k[3],
                       const CReciprocalLattice& lattice, bool volumeCorrection,
                       CScatterMatrix* target, CSlabShared* shared = nullptr,
                       EMatrixProduct product = EMatrixProduct::kFull);

// Whether ComputeSlabPlanes solves a plane of `atoms` atoms in their
// multipoles (E of l = 1 ... lmax for each atom) rather than in the 4 x
// nbeams waves: when none of them has a factor that depends on the momentum
// transfer and the atoms' system is at most a quarter of the waves' (it
// then takes less time and less memory: 4 x beams x r numbers twice and r x
// r, against (4 x beams)^2 in the waves).
bool PlaneInAtomSpace(int atoms, bool transfer, int lmax, int nbeams);

// Slab matrices with multiple scattering inside every atom's sublattice (mode
// INTERATOMIC): each atom and its periodic images (one per cell) scatter with
// the lattice sums of XMAT at wave number K and the in-plane incident wave
// vector (k.x, k.y), through electric and magnetic multipoles:
//   x = M^-1 b,  b = ScatterMultipoles(a) of the atom's full t-matrix,
//   M = 1 - t Omega (rows of one parity class), t Omega_c (cross terms)
// in the two blocks A = (E of l + m odd, H of l + m even) and B = (H of odd,
// E of even); t enters M through the isotropic part te, th of the model
// (GetIsotropicT, layer value 1; for the function-driven tensor models that
// is the m = -1 diagonal element of their dipole tensor, for the others the
// trace average).  The lattice sums depend on K, the in-plane wave vector and
// the lattice only and are computed once per light setting (shared, as for
// ComputeSlabIndependent; null: once for this slab).  The sublattices of different atoms are
// added without scattering between them, then 1 on the diagonals of Tf and
// Tb.  elm: the Gaunt table of FillElmTable for lmax.  target as for
// ComputeSlabIndependent.  Fails as XMAT and DLMKG do; XMAT's warnings go to
// messages.  Atoms whose charge
// scattering depends on the momentum transfer are refused: the waves between
// the atoms of a sublattice run in every direction, so no single factor per
// pair of beams describes them; such an atom throws CError "Error in
// MS.INTERATOMIC: atoms made by NewElementAtom scatter with a factor that
// depends on q and cannot be used in this mode; use NewAtom(symbol, q)\n".
void ComputeSlabInteratomic(int lmax, const CSlab& slab, Complex K, const double k[3],
                            const CReciprocalLattice& lattice, const double* elm,
                            bool volumeCorrection, CScatterMatrix* target,
                            CSlabShared* shared = nullptr,
                            const MessageHandler& messages = MessageHandler());

} // namespace tessarin
