// The instrument between a computed curve and a measured one: Gaussian
// resolution along the scan's abscissa, footprint of the beam on the sample,
// scale and background.  Plain functions over arrays; no Lua, no
// calculation state.  The abscissa x is q_z (1/Angstrom) for a reflectivity
// scan and the photon energy E (eV) for an energy scan; sigma is in its unit.
//
// The measured curve at x_i is
//   I(x_i) = scale * sum_k w_k F(x_ik) M(x_ik) + background,
// with M the computed curve (R(q) or the reflected intensity at E), the
// resolution nodes x_ik = x_i + u_k sigma_i and weights w_k (below) and F
// the footprint fraction at each node (1 without a footprint).
//
// Resolution.  sigma_i is the Gaussian standard deviation, either absolute
// (in the unit of x) or relative (sigma_i = r |x_i|).  The integral
//   int M(x') exp(-(x' - x_i)^2 / (2 sigma_i^2)) dx' / (sqrt(2 pi) sigma_i)
// is taken on `points` equally spaced nodes u_k = -range + 2 range k /
// (points - 1) (in units of sigma_i, k = 0 .. points - 1) with the weights
// w_k = exp(-u_k^2 / 2) / sum_m exp(-u_m^2 / 2).  The weights add up to 1, so
// a flat curve stays flat.  Defaults: 17 nodes over +-4 sigma (spacing
// sigma / 2).  Error: the Gaussian weight beyond 4 sigma is 6e-5 of the
// whole; the equal spacing integrates a Gaussian-weighted smooth curve with
// an error that falls faster than any power of the spacing, and a fringe
// too fine for sigma / 2 is damped by the resolution itself by more than
// exp(-20).  A curve with kinks (factors interpolated linearly between
// tabulated energies) converges as the square of the spacing instead.  The
// result converges as points and range grow (tests compare it with a direct
// fine-grid convolution).  One node (points = 1) or sigma = 0 gives M(x_i)
// itself.  Nodes of a reflectivity scan can reach q' <= 0 when sigma_i is
// comparable to q_i; the model is asked for them as they are (an energy
// scan refuses nodes at E' <= 0 before it starts).
//
// Footprint.  A beam of height h (mm, perpendicular to the beam) meets the
// sample of length L (mm, along the beam) at the glancing angle alpha; its
// footprint h / sin alpha is longer than the sample below sin alpha = h / L.
// The fraction of the beam on the sample:
//   uniform (top-hat) profile:      F = min(1, L sin alpha / h),
//   Gaussian profile, h its FWHM:   F = erf(L sin alpha / (2 sqrt 2 s)),
//                                    s = h / (2 sqrt(2 ln 2)),
// both with |sin alpha|.  The beam is centred on the sample.  In a
// reflectivity scan sin alpha = q lambda / (4 pi) changes along the scan; in
// an energy scan the angle is fixed, so F is one constant factor.
#pragma once

#include <functional>
#include <string>

struct CResolution {
    double sigma = 0.0;    // unit of the abscissa (absolute) or sigma / |x| (relative); 0: none
    bool relative = false; // sigma is sigma_q / q
    int points = 17;       // nodes per q value, >= 1
    double range = 4.0;    // nodes span +-range sigma, > 0
};

enum class EBeamProfile { kUniform, kGaussian };

struct CFootprint {
    double beamHeight = 0.0;   // mm; 0: no footprint correction
    double sampleLength = 0.0; // mm
    EBeamProfile profile = EBeamProfile::kUniform;
};

struct CInstrument {
    CResolution resolution;
    CFootprint footprint;
    double scale = 1.0;
    double background = 0.0;
};

// False with a message in error for a setting that cannot be used: a
// negative or non-finite sigma, points < 1, a range that is not > 0, a beam
// height or sample length that is negative or non-finite, a footprint with a
// beam but no sample length, a non-finite scale or background.
bool CheckInstrument(const CInstrument& instrument, std::string* error);

// sigma at x: the absolute sigma, or |x| times the relative one.
double ResolutionSigma(const CResolution& resolution, double x);

// The number of nodes per q value: 1 without resolution, else points.
int ResolutionNodeCount(const CResolution& resolution);

// The node offsets x_k (units of sigma) and weights w_k, NodeCount each.
void ResolutionWeights(const CResolution& resolution, double* offsets, double* weights);

// Fraction of the beam that falls on the sample at glancing angle alpha
// (sin alpha given); 1 without a footprint.
double FootprintFraction(const CFootprint& footprint, double sinAlpha);

// Evaluates the model (M at every x' of `nodes`, count values, written to
// `values`) at all nodes of all n abscissa values in one call, so it can
// spread the work, and writes I(x_i) of the header comment to out[i], with
// F(x') = footprint(x').  The instrument's footprint member is not read
// here: the caller turns it into `footprint`.  The instrument must pass
// CheckInstrument.
using CBatchModel = std::function<void(const double* nodes, int count, double* values)>;
using CNodeFootprint = std::function<double(double node)>;
void ConvolvedCurve(const CInstrument& instrument, const double* x, int n, const CBatchModel& model,
                    const CNodeFootprint& footprint, double* out);

// The reflectivity form: x = q_z (1/Angstrom), F(q') the footprint fraction
// at sin alpha = q' wavelength / (4 pi) (wavelength in Angstrom).
void InstrumentCurve(const CInstrument& instrument, double wavelength, const double* q, int n,
                     const CBatchModel& model, double* out);
