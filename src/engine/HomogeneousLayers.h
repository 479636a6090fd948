// Homogeneous layers and rough interfaces: continuous media in the stack.
//
// A homogeneous medium does not mix beams: every matrix made here is
// diagonal, each beam keeps its in-plane wave vector and each polarization
// component its own Fresnel coefficients.  The medium of a structure text is
// the average of its atoms (AverageStructure, SumStructureScattering): with
// S the sum of the atoms' dipole t-matrix entries and V the total slab
// thickness,
//   S' = S / (V A) (S when V = 0),   eps = 1 - i (6 pi / k0^3) S',
// which for scalar atoms (t = -i (2/3) r_e k0 f) is eps = 1 - 4 pi r_e rho f / k0^2
// with the atom density rho.  A material takes eps from its formula and mass
// density at the energy of the light (atoms/Materials.h).  The wave number in
// the medium is k0 ComplexSqrt(eps).
//
// Pieces of a stack are joined through vacuum of zero thickness, which is
// exact: a zero-thickness vacuum gap between two media changes nothing.  So
// a sharp face between two homogeneous layers needs no piece of its own.  A
// rough face does: RoughFace is the zero-thickness piece that turns the
// sharp face between the medium before it (a) and the layer behind it (b)
// into a Nevot-Croce face of roughness sigma,
//   face = [vacuum -> a] [a -> b, rough] [b -> vacuum],
// so that [a -> vacuum] face [vacuum -> b] = [a -> b, rough] in the stack.
// The rough face a -> b has, per beam and polarization component,
//   r'_ab = r_ab D,   r'_ba = r_ba D,   D = exp(E),   E = -2 kz_a kz_b sigma^2,
//   t'_ab = s t_ab,  t'_ba = s t_ba,   s^2 = (1 - r'_ab^2) / (1 - r_ab^2),
// with the sharp coefficients of HOSLAB (r_ba = -r_ab, t_ab t_ba = 1 - r_ab^2)
// and kz_j = ComplexSqrt(kappa_j^2 - Q^2) (s the principal root, s = 1 when
// sigma = 0).  t'_ab t'_ba = 1 - r'_ab^2 is the face the Parratt recursion
// with Nevot-Croce factors describes, so reflectivities agree with it
// exactly; between non-absorbing media the face conserves flux
// (|r'|^2 + T' = 1), the transmission ratio t_ba / t_ab of the sharp face is
// kept, and the specular intensity that roughness takes from the reflection
// goes into the transmission (no diffuse scattering is modelled); with an
// absorbing medium on either side it does not in general (as in the
// recursion).  The roughness never amplifies a reflection: where
// Re(kz_a kz_b) < 0 (the wave evanescent on both sides, below the critical
// angles of both media) the factor would be exp(+2 |Re(kz_a kz_b)| sigma^2),
// which gave reflectivities far above 1 and overflowed for large sigma; its
// real part is capped there, E = i Im E, so |D| <= 1 always and D is
// continuous where Re(kz_a kz_b) passes 0 (RoughnessExponent).  Elsewhere
// the face is the textbook one.  The phase Im E is kept everywhere: it is
// part of the recursion users compare with, and small while sigma is small
// against the decay length of an evanescent wave.  Where a film is thinner
// than the roughness of its faces and the wave is evanescent in it, that
// phase can still carry the reflectivity above 1, as in the textbook
// recursion (30 Angstrom of Pt on Si, sigma = 50 Angstrom on the Si face
// alone: R = 1.26 at q_z = 0.042): the statistical factor has no meaning
// there, but the rules for D tried to remove it (dropping or limiting the
// phase where a wave is evanescent) change the textbook curve of ordinary
// samples, a W/Si multilayer by up to 8 per cent below the critical angle
// of W, and still let very thin films exceed 1.
// Beams that are evanescent in vacuum (|Q| >= k0: no specular beam, only the
// near field of crystal slabs) meet rough faces as sharp ones: for them the
// factor would be exp(+2 |kz_a kz_b| sigma^2), a growth without physical
// meaning that overflows for any sizeable sigma.
//
// The substrate is a half-space behind the film: SubstrateFace is the piece
// [vacuum -> a] [a -> substrate, rough] with a the medium before it, whose
// back side is the substrate itself: its Tf gives the amplitudes in the
// substrate (pi: the e_theta amplitude of HOSLAB's convention), and
// SubstrateFluxWeights turns them into fluxes.
#pragma once

#include "base/Complex.h"
#include "engine/AtomCopies.h"
#include "engine/Modes.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessarin {

class CAtom;
class CLight;
class CModel;
class CScatterMatrix;
class CStructure;
struct BeamWaveVectors;
struct CModelLayer;

// The exact matrices of a homogeneous film of wave number kappa2 and thickness
// d (Angstrom) between a medium kappa1 in front and kappa3 behind, for nbeams
// beams with in-plane wave vectors (kx + g.x, ky + g.y) (g: x in the real, y
// in the imaginary part; 1/Angstrom).  Per beam, kz_j = ComplexSqrt(kappa_j^2
// - Q^2), Fresnel coefficients from medium a into b with rho = kappa_a/kappa_b
//   r_pi = (kz_a - rho^2 kz_b)/(kz_a + rho^2 kz_b), t_pi = 2 rho kz_a/(kz_a + rho^2 kz_b),
//   r_sigma = (kz_a - kz_b)/(kz_a + kz_b),          t_sigma = 2 kz_a/(kz_a + kz_b),
// P = exp(i kz2 d) and F = 1/(1 - P^2 r21 r23):
//   Tf = t12 t23 P F,  Rf = r12 + t21 r23 t12 P^2 F,
//   Tb = t32 t21 P F,  Rb = r32 + t32 r21 t23 P^2 F,
// on the diagonal (pi at 2g, sigma at 2g + 1), all else 0.  The reference
// planes are the film's two faces.  A Fresnel denominator of modulus below
// 1e-10 throws CError "Stop, FATAL ERROR IN HOSLAB".
void HOSLAB(int nbeams, Complex kappa1, Complex kappa2, Complex kappa3, double kx, double ky,
            const Complex* g, double d, CScatterMatrix* target);

// The dielectric constant eps of the averaged medium for the sum S of dipole
// entries and the thickness V (Angstrom) of a structure, cell area A (square
// Angstrom), at vacuum wave number k0 (1/Angstrom).
Complex AverageDielectricConstant(Complex sum, double thickness, double area, double k0);

// The forward scattering value of one atom (electrons), supplied by the
// caller, which knows the energy and the atom models.
using AtomForwardValue = std::function<Complex(const CAtom& atom)>;

// Averages a parsed text over the slabs and named layers of the model: sum =
// the sum of value(atom) over every atom occurrence, thickness = the total
// slab thickness (Angstrom).  A name must denote a crystal entry, whose text
// is averaged in place ("Error: Variable %s not found\n"; "Error: Building
// homogeneous slabs by using homogeneous slabs is not supported yet.\n" for
// a homogeneous or interface entry; "Error: Variable %s contains itself\n"
// for a crystal entry reached again through its own text).  A group adds
// count times its contents.  Returns false after an error (message written).
bool AverageStructure(const CModel& model, const CStructure& text, const AtomForwardValue& value,
                      Complex& sum, double& thickness);

// The averaged medium of a parsed text at wave number k0 (1/Angstrom): sum =
// the dipole t-matrix entry te[1] of every atom occurrence (each a working
// copy prepared at (k0, 0), layer value 1: from copies when given and bound
// to the model, else a clone made here), thickness = the total slab
// thickness (Angstrom).  Returns false after an evaluation error (message
// written).
bool SumStructureScattering(const CModel& model, double k0, const CStructure& text, Complex* sum,
                            double* thickness, CAtomCopies* copies = nullptr);

// The averages of SumStructureScattering for one model at one wave number,
// kept by a workspace so that a scan at one energy averages each text once.
// A kept value is used only for the same model (the model's identity, shared
// by its copies; a model without one, or with atoms calling script
// functions, whose factors may change between calls, is never cached), the
// same parsed text and the same k0 bit for bit; the value is then exactly
// what a new average would give.  One thread at a time.
class CAverageCache {
public:
    // SumStructureScattering(model, k0, text, sum, thickness), or its kept
    // value.  Failures are never kept (they write their message each time).
    bool Sum(const CModel& model, double k0, const CStructure& text, Complex* sum,
             double* thickness);
    // How often an average was computed (for tests).
    long Computations() const { return m_computations; }

private:
    struct Entry {
        const CStructure* text;
        Complex sum;
        double thickness;
    };
    std::weak_ptr<const int> m_model;
    double m_k0 = 0.0;
    std::vector<Entry> m_entries;
    long m_computations = 0;
    CAtomCopies m_atoms; // working copies of the model's atoms
};

// The medium of a homogeneous named layer at the light's energy: eps and the
// layer thickness (Angstrom).  HOMOGENEOUS: the text averaged (its total
// slab thickness); MATERIAL: from formula and density (its own thickness).
// Returns false after an evaluation error of the text (message written); a
// material at an energy outside its elements' tables throws CError
// "Error in material <name>: <reason>\n".  cache: kept averages (null:
// computed here).
bool LayerMedium(const CModel& model, const CLight& light, const CModelLayer& layer, Complex* eps,
                 double* thickness, CAverageCache* cache = nullptr);

// The matrices of a homogeneous named layer (kind HOMOGENEOUS or MATERIAL):
// its medium (LayerMedium) as a film of its thickness, vacuum on both
// sides; eps, when given, receives the medium.  Returns false after an
// evaluation error of the text (the message is already written); target is
// then untouched.
bool BuildHomogeneousLayer(const CModel& model, const CLight& light, const CModelLayer& layer,
                           const BeamWaveVectors& beams, CScatterMatrix* target,
                           CAverageCache* cache = nullptr, Complex* eps = nullptr);

// The exponent E of the Nevot-Croce factor D = exp(E) of a face between
// media of normal wave numbers kzA and kzB (1/Angstrom) with roughness sigma
// (Angstrom): E = -2 kzA kzB sigma^2, its real part replaced by 0 where it
// is positive (header comment), so |D| <= 1.
Complex RoughnessExponent(Complex kzA, Complex kzB, double sigma);

// The zero-thickness piece of a Nevot-Croce face of roughness sigma
// (Angstrom) from the medium epsBefore into epsAfter (see the header
// comment), for nbeams beams at vacuum wave number k0 with in-plane vectors
// (kx + g.x, ky + g.y); diagonal, offsets 0.  A Fresnel denominator below
// 1e-10 throws as in HOSLAB.
void RoughFace(int nbeams, double k0, Complex epsBefore, Complex epsAfter, double sigma, double kx,
               double ky, const Complex* g, CScatterMatrix* target);

// The half-space piece [vacuum -> before] [before -> substrate, rough
// sigma]: Tf, Rf from the front; Rb, Tb inside the substrate; offsets 0.
void SubstrateFace(int nbeams, double k0, Complex epsBefore, Complex epsSubstrate, double sigma,
                   double kx, double ky, const Complex* g, CScatterMatrix* target);

// The flux of a unit amplitude in the substrate eps for a beam of in-plane
// wave vector Q (|Q|^2 = q2) at vacuum wave number k0: with kz =
// ComplexSqrt(eps k0^2 - Q^2), sigma: Re kz; pi (the e_theta amplitude of
// HOSLAB, H/n): Re(kz / eps) |eps|.  In vacuum both are Re kz.
void SubstrateFluxWeights(double k0, Complex eps, double q2, double* pi, double* sigma);

// The matrices of a rough interface (kind INTERFACE) of thickness d, roughness
// sigma and N slices: eps(z) = eps_top + phi(z) (eps_bottom - eps_top),
// phi(z) = (1 + erf(z / (sigma sqrt 2)))/2, sampled at the slice centres
// z = (c - d)/2 + i c, c = d/N, from the top structure towards the bottom
// one.  Every slice is a HOSLAB film between vacuum on both sides, and the
// slices are joined with PAIR in the model's mode: pieces are always joined
// through vacuum, so embedding a slice between its neighbours' media would
// count every internal step of the profile twice.  sigma = 0 gives the sharp
// step, and a slice centred exactly on the interface then takes the mean of
// the two media; a negative sigma counts as its modulus.  N < 1 leaves target
// the identity.  scratch: any matrix of target's dimension, overwritten.
// Returns false after an evaluation error (message already written).  cache
// as for BuildHomogeneousLayer.
bool BuildInterfaceLayer(const CModel& model, const CLight& light, const CModelLayer& layer,
                         const BeamWaveVectors& beams, CScatterMatrix* target,
                         CScatterMatrix* scratch, CAverageCache* cache = nullptr);

// The profile phi(z) of BuildInterfaceLayer (0 above, 1 below the interface).
double InterfaceProfile(double z, double sigma);

} // namespace tessarin
