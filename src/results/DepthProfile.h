// The depth profile of the film: the dielectric constant eps(z) along the
// depth z (Angstrom from the film's front face, positive into the film), as
// reflectivity users draw it, and from it delta, beta and the electron
// density.
//
// The film is flattened into pieces, front first, each of one medium over a
// depth range: a homogeneous layer or material its medium over its
// thickness; a slab of atoms (also inside crystals and groups) its average,
// the medium a homogeneous layer of that slab alone would be (its atoms'
// dipole forward scattering summed over the slab's volume d A, d its
// thickness and A the cell area: AverageDielectricConstant); a graded
// interface its slices, as the calculation cuts it; behind the film the
// substrate (or vacuum) without end, in front of it vacuum.  Slabs of zero
// thickness, and interfaces without slices, take no depth and are not drawn.
//
// Each face between pieces is a step of eps, drawn as an error function of
// the face's Nevot-Croce roughness sigma (that of the homogeneous layer or
// material behind it, or of the substrate; other faces are sharp):
//   eps(z) = 1 + sum_k (eps_k - eps_{k-1}) Phi((z - z_k) / sigma_k),
//   Phi(u) = (1 + erf(u / sqrt 2)) / 2,
// with eps_k the medium behind face k at depth z_k and eps_{-1} = 1 (vacuum).
// A sharp face (sigma 0) is the step Phi = 0 in front, 1 behind and 1/2 on
// the face itself (the limit sigma -> 0).  A rough face is drawn between the
// media on its two sides, also where the calculation meets it through vacuum
// (a layer behind a slab of atoms: conventions.md).
#pragma once

#include "base/Complex.h"

#include <vector>

namespace tessarin {

class CLight;
class CModel;

struct CDepthProfile {
    std::vector<double> faces;   // depth of each face, Angstrom, not falling
    std::vector<Complex> behind; // the medium behind each face
    std::vector<double> sigma;   // the roughness of each face, Angstrom (0: sharp)
    double maxSigma = 0.0;       // the largest roughness
    double thickness = 0.0;      // the film's thickness, Angstrom (the depth of its back face)

    // eps at depth z (Angstrom).  Faces farther than 10 of their sigma from
    // z count as whole steps or none (the rest of the error function there
    // is below 1e-23).
    Complex Epsilon(double z) const;
};

// The most pieces a profile holds (faces of a film expanded in full).
constexpr long kMaxProfileFaces = 1000000;

// The profile of the model's film at the light's energy.  Returns false
// after an evaluation error, its message written to standard error as a
// calculation writes it (a name that is not in the list, a crystal that
// contains itself, a substrate that is no homogeneous layer, a film of more
// than kMaxProfileFaces pieces: "Error: Depth profile of more than 1000000
// pieces\n").  A material at an energy outside its element data throws
// CError as in a calculation.
bool BuildDepthProfile(const CModel& model, const CLight& light, CDepthProfile* out);

// delta, beta (eps = 1 - 2 delta + 2 i beta) and the electron density
// rho = 2 pi delta / (r_e lambda^2) = delta k0^2 / (2 pi r_e) (electrons per
// cubic Angstrom; the density whose Thomson scattering gives delta: away from
// absorption edges the electron density of the medium, near one it includes
// the anomalous part of f1) of eps at vacuum wave number k0 (1/Angstrom).
void ProfileValues(Complex eps, double k0, double* delta, double* beta, double* rho);

} // namespace tessarin
