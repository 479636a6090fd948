/*
 * Checks the instrument settings and turns them into the measured curve. Each point's sigma,
 * footprint fraction and angle offset feed ConvolvedCurve, which asks the batch model for every
 * node of every point in one call per pass and keeps an unnormalised weighted sum for each point.
 * In adaptive mode it evaluates the starting grid first, then repeatedly halves the spacing only
 * for points whose mean still changes, evaluating just the new midpoints. InstrumentCurve tries
 * SharedGridCurve and falls back to ConvolvedCurve; EnergyInstrumentCurve always uses fixed nodes
 * and one footprint fraction. CheckInstrument must accept the settings first.
 */
#include "results/Instrument.h"

#include "base/Constants.h"
#include "results/ResolutionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tessarin {

namespace {

bool Finite(double x) {
    return std::isfinite(x);
}

// Formats the one double into the printf pattern `what` (every caller's pattern has exactly one
// %g); snprintf cuts anything past 159 characters and terminates the buffer.
bool Fail(std::string* error, const char* what, double value) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, what, value);
    *error = buffer;
    return false;
}

// sin and cos of the glancing angle of q at k0 (|sin| at most 1).
void GlancingAngle(double q, double k0, double* sinAlpha, double* cosAlpha) {
    *sinAlpha = std::max(-1.0, std::min(1.0, q / (2.0 * k0)));
    *cosAlpha = std::sqrt(std::max(0.0, 1.0 - *sinAlpha * *sinAlpha));
}

} // namespace

// Tests are written as !(value passes) so that a NaN, for which every comparison is false, is
// rejected; the first failing setting ends the check.
bool CheckInstrument(const CInstrument& instrument, std::string* error) {
    const CResolution& r = instrument.resolution;
    const CFootprint& f = instrument.footprint;
    const struct {
        double value;
        const char* message;
    } sigmas[] = {{r.absolute, "resolution %g is not a number >= 0"},
                  {r.relative, "relative resolution %g is not a number >= 0"},
                  {r.angle, "angular resolution %g degrees is not a number >= 0"},
                  {r.wavelength, "wavelength resolution %g is not a number >= 0"}};
    // A NaN fails value >= 0, and an infinity fails Finite.
    for (const auto& s : sigmas)
        if (!(s.value >= 0.0) || !Finite(s.value)) return Fail(error, s.message, s.value);
    // points is an int, passed to Fail as a double so that the %g message can print it.
    if (r.points < 1 || r.points > kMaxResolutionPoints)
        return Fail(error, "resolution points %g: from 1 to 10001 are possible", r.points);
    if (!(r.range > 0.0) || !(r.range <= kMaxResolutionRange))
        return Fail(error, "resolution range %g is not a number > 0 and <= 37", r.range);
    if (!(f.beamHeight >= 0.0) || !Finite(f.beamHeight))
        return Fail(error, "beam height %g mm is not a number >= 0", f.beamHeight);
    if (!(f.beamSigma >= 0.0) || !Finite(f.beamSigma))
        return Fail(error, "beam sigma %g mm is not a number >= 0", f.beamSigma);
    if (!(f.sampleLength >= 0.0) || !Finite(f.sampleLength))
        return Fail(error, "sample length %g mm is not a number >= 0", f.sampleLength);
    // A uniform beam is sized by beamHeight alone.
    if (f.beamSigma > 0.0 && f.profile != EBeamProfile::kGaussian)
        return Fail(error, "beam sigma %g mm: only a Gaussian beam has one", f.beamSigma);
    // With a beam but no sample length the projected length is 0, so the footprint fraction would
    // be 0 at every angle.
    if ((f.beamHeight > 0.0 || f.beamSigma > 0.0) && f.sampleLength == 0.0)
        return Fail(error, "sample length %g mm: a footprint needs a sample", f.sampleLength);
    if (!Finite(instrument.scale)) return Fail(error, "scale %g is not finite", instrument.scale);
    if (!Finite(instrument.background))
        return Fail(error, "background %g is not finite", instrument.background);
    // fabs of a NaN compares false, so a NaN offset is rejected too.
    if (!(std::fabs(instrument.thetaOffset) <= 90.0))
        return Fail(error, "angle offset %g degrees is not a number from -90 to 90",
                    instrument.thetaOffset);
    if (!(instrument.sigmaFraction >= 0.0 && instrument.sigmaFraction <= 1.0))
        return Fail(error, "sigma fraction %g is not a number from 0 to 1",
                    instrument.sigmaFraction);
    return true;
}

// hypot adds the parts in quadrature without overflow; e.g. absolute 0.001 and relative 0.02 at x
// = 0.1 give hypot(0.001, 0.002) = 0.00224.
double ResolutionSigma(const CResolution& resolution, double x) {
    return std::hypot(resolution.absolute, resolution.relative * x);
}

// The relative and wavelength parts both scale with q, so they are combined first. The angular
// part is dq/dalpha times sigma_alpha in radians and is 0 at |q| >= 2 k0, where cos alpha is
// clamped to 0.
double QResolutionSigma(const CResolution& resolution, double q, double k0) {
    double sinAlpha, cosAlpha;
    GlancingAngle(q, k0, &sinAlpha, &cosAlpha);
    const double fromAngle = 2.0 * k0 * cosAlpha * resolution.angle * constants::kDegToRad;
    const double relative = std::hypot(resolution.relative, resolution.wavelength) * q;
    return std::hypot(std::hypot(resolution.absolute, relative), fromAngle);
}

// With every sigma 0 all nodes would sit on x_i, so one evaluation is enough whatever points says.
int ResolutionNodeCount(const CResolution& resolution) {
    const bool any = resolution.absolute > 0.0 || resolution.relative > 0.0 ||
                     resolution.angle > 0.0 || resolution.wavelength > 0.0;
    return any ? resolution.points : 1;
}

double FootprintFraction(const CFootprint& footprint, double sinAlpha) {
    // Without any beam size the whole beam counts as falling on the sample.
    if (footprint.beamHeight <= 0.0 && footprint.beamSigma <= 0.0) return 1.0;
    const double projected = footprint.sampleLength * std::fabs(sinAlpha); // mm across the beam
    // The sample's projection across the beam is divided by the full height and capped at 1; e.g.
    // L = 10 mm at sin alpha = 0.01 projects 0.1 mm, and h = 0.2 mm gives F = 0.5.
    if (footprint.profile == EBeamProfile::kUniform)
        return std::fmin(1.0, projected / footprint.beamHeight);
    // beamSigma takes precedence over the FWHM given in beamHeight.
    const double s = footprint.beamSigma > 0.0
                         ? footprint.beamSigma
                         : footprint.beamHeight / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    return std::erf(projected / (2.0 * std::sqrt(2.0) * s));
}

double OffsetQ(double q, double k0, double offsetDeg) {
    // A zero offset returns q exactly, skipping the clamp in GlancingAngle, which would otherwise
    // change any |q| beyond 2 k0.
    if (offsetDeg == 0.0) return q;
    double sinAlpha, cosAlpha;
    GlancingAngle(q, k0, &sinAlpha, &cosAlpha);
    // cos alpha is taken as non-negative, so alpha lies in -90 ... 90 degrees; the sine addition
    // formula is then scaled back to q.
    const double delta = offsetDeg * constants::kDegToRad;
    // sin(alpha + delta) without forming alpha.
    return 2.0 * k0 * (sinAlpha * std::cos(delta) + cosAlpha * std::sin(delta));
}

namespace {

// The running node sum of one point: sum of w F M and of w over its nodes,
// w = exp(-u^2 / 2) unnormalised (at most 37 sigma out, so never below
// 1e-297).
struct CNodeSum {
    double weighted = 0.0;
    double weights = 0.0;
    // Called only after at least one node of the point has been added; each w is positive, so
    // weights is non-zero by then.
    double Mean() const { return weighted / weights; }
};

} // namespace

void ConvolvedCurve(const CInstrument& instrument, const double* x, const double* sigma, int n,
                    const CBatchModel& model, const CNodeFootprint& footprint, double* out) {
    const CResolution& r = instrument.resolution;
    const int m = ResolutionNodeCount(r);
    // nodes and owners hold only the current pass's nodes, while fine and coarse keep adding up
    // across passes.
    std::vector<double> nodes, values, offsets;
    std::vector<int> owners; // the point of each node
    std::vector<CNodeSum> fine(n), coarse(n);
    // Evaluates the model at x_i + u sigma_i for every point i of `points`
    // and every offset u, and adds each node to the fine sum of its point
    // (and to the coarse sum when `coarseToo` says so for its offset index).
    auto evaluate = [&](const std::vector<int>& points, const std::vector<double>& u,
                        bool coarseToo) {
        nodes.clear();
        owners.clear();
        // Nodes are laid out point by point, u.size() of them per point, which lets j % u.size()
        // below recover each node's offset index.
        for (int i : points)
            for (double offset : u) {
                nodes.push_back(x[i] + offset * sigma[i]);
                owners.push_back(i);
            }
        values.resize(nodes.size());
        if (!nodes.empty())
            model(nodes.data(), owners.data(), static_cast<int>(nodes.size()), values.data());
        for (size_t j = 0; j < nodes.size(); ++j) {
            const size_t k = j % u.size();
            // With one node the weight is 1 and the offset is 0, so the mean is F M at x_i.
            const double w = m == 1 ? 1.0 : std::exp(-0.5 * u[k] * u[k]);
            const double term = w * footprint(nodes[j]) * values[j];
            CNodeSum& sum = fine[owners[j]];
            sum.weighted += term;
            sum.weights += w;
            // On the starting grid the even indices are every other node; with an odd count they
            // include both ends and the centre, so the coarse grid spans the same range at twice
            // the spacing.
            if (coarseToo && k % 2 == 0) {
                coarse[owners[j]].weighted += term;
                coarse[owners[j]].weights += w;
            }
        }
    };
    std::vector<int> active(n);
    for (int i = 0; i < n; ++i)
        active[i] = i;
    // E.g. 25 points over range 6 give a step of 0.5 sigma, with nodes at -6, -5.5, ..., 6.
    double step = m == 1 ? 0.0 : 2.0 * r.range / (m - 1); // node spacing, sigma
    for (int k = 0; k < m; ++k)
        offsets.push_back(m == 1 ? 0.0 : -r.range + k * step);
    // Refinement compares the sum with the one over every other node, so it
    // needs an odd node count (a node at the centre and at both ends).
    const bool adaptive = r.adaptive && m >= 3 && m % 2 == 1;
    evaluate(active, offsets, adaptive);
    std::vector<double> previous(n);
    // In adaptive mode the first comparison is fine against coarse; each later one compares a pass
    // with the pass before.
    for (int i = 0; i < n; ++i)
        previous[i] = adaptive ? coarse[i].Mean() : fine[i].Mean();
    for (int count = m; adaptive && !active.empty();) {
        // Points whose sum still moves with the spacing get the midpoints.
        std::vector<int> moving;
        for (int i : active) {
            const double now = fine[i].Mean();
            if (std::fabs(now - previous[i]) >
                kResolutionTolerance * std::fabs(now) + kResolutionFloor)
                moving.push_back(i);
            // previous is updated for every active point, including those that drop out now.
            previous[i] = now;
        }
        active.swap(moving);
        // 2 count - 1 is the node count after halving. Starting from 25 it runs 49, 97, ..., 6145,
        // and the next value, 12289, exceeds kMaxResolutionPoints, so refinement stops there.
        if (active.empty() || 2 * count - 1 > kMaxResolutionPoints) break;
        offsets.clear();
        // step still holds the old spacing here, so these are the count - 1 midpoints of the
        // current grid. Together with the old nodes they form the halved grid, and because the
        // weights are unnormalised the fine sum simply grows.
        for (int k = 0; k + 1 < count; ++k)
            offsets.push_back(-r.range + (k + 0.5) * step);
        // The coarse sums are needed only for the first comparison.
        evaluate(active, offsets, false);
        step /= 2.0;
        count = 2 * count - 1;
    }
    // scale and background are applied once, to the settled mean.
    for (int i = 0; i < n; ++i)
        out[i] = instrument.scale * fine[i].Mean() + instrument.background;
}

void InstrumentCurve(const CInstrument& instrument, double k0, const double* q, int n,
                     const CBatchModel& model, double* out) {
    std::vector<double> moved(n), sigma(n);
    for (int i = 0; i < n; ++i) {
        // The offset is applied first, so each point's sigma and footprint are taken at the moved
        // q, not at the scanned one.
        moved[i] = OffsetQ(q[i], k0, instrument.thetaOffset);
        sigma[i] = QResolutionSigma(instrument.resolution, moved[i], k0);
    }
    const CFootprint& footprint = instrument.footprint;
    // Converts a node's q' into sin alpha = q' / (2 k0) for the footprint; the lambda captures
    // footprint by reference and is used only within this call.
    const double sinPerQ = 1.0 / (2.0 * k0);
    const CNodeFootprint fraction = [&footprint, sinPerQ](double node) {
        return FootprintFraction(footprint, node * sinPerQ);
    };
    // When SharedGridCurve returns false, each point gets its own nodes instead.
    if (!SharedGridCurve(instrument, moved.data(), sigma.data(), n, model, fraction, out))
        ConvolvedCurve(instrument, moved.data(), sigma.data(), n, model, fraction, out);
}

void EnergyInstrumentCurve(const CInstrument& instrument, double fraction, const double* energies,
                           int n, const CBatchModel& model, double* out) {
    std::vector<double> sigma(n);
    for (int i = 0; i < n; ++i)
        sigma[i] = ResolutionSigma(instrument.resolution, energies[i]);
    // Fixed nodes: the element data are interpolated linearly in energy,
    // and across their kinks halving the spacing gains only a factor 4.
    CInstrument fixed = instrument;
    // Works on a copy, so the caller's instrument keeps its adaptive setting.
    fixed.resolution.adaptive = false;
    // The footprint fraction at the fixed angle is the same at every node.
    ConvolvedCurve(
        fixed, energies, sigma.data(), n, model, [fraction](double) { return fraction; }, out);
}

} // namespace tessarin
