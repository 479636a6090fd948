// Results of a calculation: reflected and transmitted intensities per beam,
// wave vectors of the beams, absorbance, and the single-atom probe.
//
// Intensities are fluxes through the surface relative to the incident flux
// when the volume correction is on (the default): a beam counts with
// |Re kz|, so evanescent beams carry nothing and R + T + absorbance = 1.
// Behind a substrate the transmitted beams are fluxes into the substrate
// (SubstrateFluxWeights, engine/HomogeneousLayers.h), so the absorbance is
// what the film itself absorbs.
// With the volume correction off the slab routines leave out the factor
// 1/kz of the outgoing waves, and the numbers here are squared scaled
// amplitudes rather than intensities.
#pragma once

#include "base/Complex.h"
#include "base/Vec.h"

namespace tessarin {

class CAtom;
class CLight;
class CModel;
class CSimulation;
class CScatterMatrix;
class CWorkspace;
struct CResult;

// Fills result.reflected and result.transmitted (one value per beam of the
// model) from Rf and Tf of the built stack m, for the incident amplitude
// vector of the light (only beam 0 is incident):
//   T_i = w_i (|F_pi A_i|^2 + |F_sigma B_i|^2) / D,  (A_i, B_i) = rows 2i, 2i+1 of Tf
// times the incident vector, F the filter weights, w_i = |Re kz_i| and
// D = |Re kz_0| (|E_pi|^2 + |E_sigma|^2) with the volume correction, w_i = 1
// and D = |E_pi|^2 + |E_sigma|^2 without; R_i likewise with Rf.  When the
// half-space behind the stack is a medium of dielectric constant
// backEpsilon (a substrate), the transmitted weights are that medium's flux
// weights, one for each polarization component (pi: Re(kz/eps)|eps|, sigma:
// Re kz, kz in the medium); without the volume correction they stay 1.  A
// zero D gives non-finite values.  m must have dimension 2 x
// model.lattice.N.  The incident vector and the weights are kept in the
// workspace.
void ComputeIntensities(const CModel& model, const CLight& light, const CScatterMatrix& m,
                        CWorkspace& ws, CResult& result, Complex backEpsilon = Complex(1.0));

// 1 - sum of R_i + T_i over the beams that are both in the beam set and
// stored; 1 when there are none.
double Absorbance(const CSimulation& sim);

// The real wave vector of beam i for the current light (1/Angstrom):
// (k.x + g.x, k.y + g.y, z) with z = +sqrt(q) transmitted, -sqrt(q)
// reflected, q = k0^2 - x^2 - y^2 (0, or -0 reflected, for evanescent beams),
// z negated when the incident k.z < 0.
Vec3 BeamKVector(const CSimulation& sim, int beam, bool reflected);

// The far-field intensity |F|^2 scattered by one atom at the origin into the
// direction v (any finite non-zero length; 0 gives NaN) for the current light, energy and
// LMAX: the incident plane wave expanded into multipoles, scattered by the
// atom (prepared itself, not a copy, at (k0, 0) with layer value 1), and
//   F = (E_pi S_pi + E_sigma S_sigma) / k0,  S_p = sum_lm b_p(l,m) (d x X_lm),
// X_lm = L Y_lm / sqrt(l(l+1)) the vector spherical harmonics of d = v/|v|.
// An atom whose charge scattering depends on the momentum transfer scatters
// with its factor at q = |k0 d - k|.
double ScatterAtomIntensity(const CSimulation& sim, CAtom& atom, const Vec3& v);

} // namespace tessarin
