// The instrument between a computed curve and a measured one: Gaussian
// resolution along the scan's abscissa, footprint of the beam on the sample,
// the zero error of the angle, the polarization of the source, scale and
// background.  Plain functions over arrays; no Lua, no calculation state.
// The abscissa x is q_z (1/Angstrom) for a reflectivity scan and the photon
// energy E (eV) for an energy scan; sigma is in its unit.
//
// The measured curve at x_i is
//   I(x_i) = scale * sum_k w_k F(x_ik) M(x_ik) + background,
// with M the computed curve (R(q) or the reflected intensity at E), the
// resolution nodes x_ik = x_i + u_k sigma_i and weights w_k (below) and F
// the footprint fraction at each node (1 without a footprint).
//
// Resolution.  sigma_i is the Gaussian standard deviation at x_i; its parts
// are independent and add in quadrature.  On the energy axis
//   sigma_E^2 = sigma_abs^2 + (E sigma_rel)^2.
// On the q axis the angle and the wavelength spread add theirs: with the
// glancing angle alpha (sin alpha = q / (2 k0)), dq/dalpha = 2 k0 cos alpha
// = q cot alpha and dq/dlambda = -q / lambda, so
//   sigma_q^2 = sigma_abs^2 + (q sigma_rel)^2 + (q cot(alpha) sigma_alpha)^2
//               + (q sigma_lambda / lambda)^2,
// sigma_alpha in radians.  The integral
//   int M(x') exp(-(x' - x_i)^2 / (2 sigma_i^2)) dx' / (sqrt(2 pi) sigma_i)
// is taken on `points` equally spaced nodes u_k = -range + 2 range k /
// (points - 1) (in units of sigma_i, k = 0 .. points - 1) with the weights
// w_k = exp(-u_k^2 / 2) / sum_m exp(-u_m^2 / 2), which add up to 1, so a flat
// curve stays flat.  Error: the Gaussian weight beyond 6 sigma is 2e-9 of
// the whole.  Equal spacing integrates a Gaussian-weighted curve whose
// structure is broad against the spacing with an error that falls faster
// than any power of the spacing; structure as narrow as the spacing is
// missed (the Bragg peaks of a multilayer under a resolution as wide as they
// are, whose multiple reflections give the curve components far finer than
// its period: 5e-3 at 25 nodes over +-6 sigma).  So an adaptive sum
// (CResolution::adaptive, the default) starts from `points` nodes (an odd
// count) and compares the sum over all of them with the sum over every
// other node; while the two differ by more than kResolutionTolerance
// relative (plus kResolutionFloor), the spacing of that point is halved,
// up to kMaxResolutionPoints nodes.  The difference overestimates the error
// of the finer sum, which converges fast once the spacing resolves the
// curve.  A fixed sum (a script's resolution_points; the energy axis, whose
// tabulated factors have kinks, where the sum converges only as the square
// of the spacing) uses the nodes as they are.  Defaults:
// kDefaultResolutionPoints nodes over +-kDefaultResolutionRange sigma
// (tests compare the sums with a direct fine-grid convolution).  One node
// (points = 1) or sigma = 0 gives M(x_i) itself.  The range is at most
// kMaxResolutionRange, where the outermost weight exp(-range^2 / 2) is still
// a normal double.  Nodes of a reflectivity scan can reach q' <= 0 when
// sigma_i is comparable to q_i; the model is asked for them as they are
// (Scans.h says what it does with them; an energy scan refuses nodes outside
// the energies of a calculation before it starts).
//
// Footprint.  A beam perpendicular to its direction meets the sample of
// length L (mm, along the beam) at the glancing angle alpha; its footprint is
// longer than the sample at small angles.  The fraction of the beam on the
// sample, the beam centred on it:
//   uniform (top-hat) profile of full height h (mm):  F = min(1, L sin alpha / h),
//   Gaussian profile of standard deviation s (mm):    F = erf(L sin alpha / (2 sqrt 2 s)),
// where a Gaussian beam may be given by its FWHM h instead, s = h / (2 sqrt(2 ln 2))
// = h / 2.3548; both with |sin alpha|.  In a reflectivity scan sin alpha =
// q lambda / (4 pi) changes along the scan; in an energy scan the angle is
// fixed, so F is one constant factor.
//
// Angle offset (reflectivity scans).  The zero error delta of the
// instrument's angle: the sample sees the glancing angle alpha_i + delta
// where the scan says alpha_i, so the whole point (its resolution nodes,
// their sigma and the footprint) is taken at q_i' = 2 k0 sin(alpha_i + delta).
//
// Polarization (applied by the scans, Scans.h).  A source of partly
// polarized light is an incoherent mixture: with the fraction f of its
// intensity in sigma, M = f M_sigma + (1 - f) M_pi, both from one
// calculation of the film.  Unpolarized light is f = 1/2.
#pragma once

#include <functional>
#include <string>

namespace tessarin {

// Nodes per point and their range (in sigma) of the resolution sum unless a
// scan asks for others: within 1e-5 relative of a direct convolution of a
// multilayer's curve with sharp fringes wherever R > 1e-10 (tested).
constexpr int kDefaultResolutionPoints = 25;
constexpr double kDefaultResolutionRange = 6.0;
// Adaptive sums halve the node spacing of a point while its sum moves by
// more than kResolutionTolerance relative (plus kResolutionFloor absolute,
// for curves near 0) from one spacing to the next, up to
// kMaxResolutionPoints nodes.
constexpr double kResolutionTolerance = 1e-6;
constexpr double kResolutionFloor = 1e-16;
// Largest node count and range a scan accepts.
constexpr int kMaxResolutionPoints = 10001;
constexpr double kMaxResolutionRange = 37.0;

struct CResolution {
    // Gaussian standard deviations, added in quadrature (header comment).
    double absolute = 0.0;                  // unit of the abscissa (1/Angstrom or eV)
    double relative = 0.0;                  // sigma / |x|
    double angle = 0.0;                     // of the glancing angle, degrees (q axis only)
    double wavelength = 0.0;                // sigma_lambda / lambda (q axis only)
    int points = kDefaultResolutionPoints;  // nodes per point, >= 1
    double range = kDefaultResolutionRange; // nodes span +-range sigma, > 0
    bool adaptive = true; // halve the node spacing until the sum settles (header comment)
};

enum class EBeamProfile { kUniform, kGaussian };

struct CFootprint {
    double beamHeight = 0.0;   // mm: full height of a uniform beam, FWHM of a Gaussian one; 0: none
    double sampleLength = 0.0; // mm
    EBeamProfile profile = EBeamProfile::kUniform;
    double beamSigma = 0.0; // mm: standard deviation of a Gaussian beam, used when > 0
};

struct CInstrument {
    CResolution resolution;
    CFootprint footprint;
    double scale = 1.0;
    double background = 0.0;
    double thetaOffset = 0.0;       // degrees, added to the glancing angle (q axis only)
    bool mixedPolarization = false; // an incoherent mixture of sigma and pi ...
    double sigmaFraction = 0.5;     // ... with this fraction of sigma
};

// False with a message in error for a setting that cannot be used: a
// negative or non-finite sigma, points outside 1 ... kMaxResolutionPoints, a
// range outside (0, kMaxResolutionRange], a beam height, beam sigma or
// sample length that is negative or non-finite, a footprint with a beam but
// no sample length, a non-finite scale or background, an angle offset
// outside -90 ... 90 degrees, a sigma fraction outside 0 ... 1.
bool CheckInstrument(const CInstrument& instrument, std::string* error);

// sigma at x on an axis without an angle (the energy axis):
// sqrt(absolute^2 + (relative x)^2).
double ResolutionSigma(const CResolution& resolution, double x);

// sigma_q at q (1/Angstrom) for the vacuum wave number k0 (1/Angstrom): all
// four parts of the header comment.  |q| beyond 2 k0 counts as 2 k0.
double QResolutionSigma(const CResolution& resolution, double q, double k0);

// The number of nodes per point: 1 when every sigma is 0, else points.
int ResolutionNodeCount(const CResolution& resolution);

// Fraction of the beam that falls on the sample at glancing angle alpha
// (sin alpha given); 1 without a footprint.
double FootprintFraction(const CFootprint& footprint, double sinAlpha);

// q' = 2 k0 sin(alpha + delta) for sin alpha = q / (2 k0) (|q| <= 2 k0) and
// the offset delta in degrees: the momentum transfer the sample sees.
double OffsetQ(double q, double k0, double offsetDeg);

// The node sum of the header comment, in one place for every axis:
// evaluates the model (M at every x' of `nodes`, count values, written to
// `values`; `points` names the point each node belongs to, the one a
// failure is reported for) at all nodes of all n points in one call per
// refinement pass, so it can spread the work, and writes I(x_i) to out[i],
// with sigma_i = sigma[i] and F(x') = footprint(x').  Of the instrument only the resolution's node
// count, points and range, the scale and the background are read here: the caller turns the rest
// into sigma and footprint.  The instrument must pass CheckInstrument.
using CBatchModel =
    std::function<void(const double* nodes, const int* points, int count, double* values)>;
using CNodeFootprint = std::function<double(double node)>;
void ConvolvedCurve(const CInstrument& instrument, const double* x, const double* sigma, int n,
                    const CBatchModel& model, const CNodeFootprint& footprint, double* out);

// The reflectivity form: x = q_z (1/Angstrom) at vacuum wave number k0
// (1/Angstrom): each point moved by the angle offset (OffsetQ), sigma_q
// from QResolutionSigma at the moved point, and F(q') the footprint fraction
// at sin alpha = q' / (2 k0).  A dense scan takes its nodes from one shared
// grid (SharedGridCurve, ResolutionGrid.h), a sparse one per point
// (ConvolvedCurve).
void InstrumentCurve(const CInstrument& instrument, double k0, const double* q, int n,
                     const CBatchModel& model, double* out);

// The energy form: x = E (eV), sigma_E from ResolutionSigma, F one constant
// fraction (the footprint at the fixed angle, given).
void EnergyInstrumentCurve(const CInstrument& instrument, double fraction, const double* energies,
                           int n, const CBatchModel& model, double* out);

} // namespace tessarin
