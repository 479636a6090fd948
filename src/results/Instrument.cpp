#include "results/Instrument.h"

#include "base/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

bool Finite(double x) {
    return std::isfinite(x);
}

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
    for (const auto& s : sigmas)
        if (!(s.value >= 0.0) || !Finite(s.value)) return Fail(error, s.message, s.value);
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
    if (f.beamSigma > 0.0 && f.profile != EBeamProfile::kGaussian)
        return Fail(error, "beam sigma %g mm: only a Gaussian beam has one", f.beamSigma);
    if ((f.beamHeight > 0.0 || f.beamSigma > 0.0) && f.sampleLength == 0.0)
        return Fail(error, "sample length %g mm: a footprint needs a sample", f.sampleLength);
    if (!Finite(instrument.scale)) return Fail(error, "scale %g is not finite", instrument.scale);
    if (!Finite(instrument.background))
        return Fail(error, "background %g is not finite", instrument.background);
    if (!(std::fabs(instrument.thetaOffset) <= 90.0))
        return Fail(error, "angle offset %g degrees is not a number from -90 to 90",
                    instrument.thetaOffset);
    if (!(instrument.sigmaFraction >= 0.0 && instrument.sigmaFraction <= 1.0))
        return Fail(error, "sigma fraction %g is not a number from 0 to 1",
                    instrument.sigmaFraction);
    return true;
}

double ResolutionSigma(const CResolution& resolution, double x) {
    return std::hypot(resolution.absolute, resolution.relative * x);
}

double QResolutionSigma(const CResolution& resolution, double q, double k0) {
    double sinAlpha, cosAlpha;
    GlancingAngle(q, k0, &sinAlpha, &cosAlpha);
    const double fromAngle = 2.0 * k0 * cosAlpha * resolution.angle * constants::kDegToRad;
    const double relative = std::hypot(resolution.relative, resolution.wavelength) * q;
    return std::hypot(std::hypot(resolution.absolute, relative), fromAngle);
}

int ResolutionNodeCount(const CResolution& resolution) {
    const bool any = resolution.absolute > 0.0 || resolution.relative > 0.0 ||
                     resolution.angle > 0.0 || resolution.wavelength > 0.0;
    return any ? resolution.points : 1;
}

void ResolutionWeights(const CResolution& resolution, double* offsets, double* weights) {
    const int n = ResolutionNodeCount(resolution);
    if (n == 1) {
        offsets[0] = 0.0;
        weights[0] = 1.0;
        return;
    }
    for (int k = 0; k < n; ++k)
        offsets[k] = -resolution.range + 2.0 * resolution.range * k / (n - 1);
    // Relative to the node nearest the centre, whose weight is then 1: the
    // sum is at least 1 whatever the range.
    double nearest = resolution.range;
    for (int k = 0; k < n; ++k)
        nearest = std::min(nearest, std::fabs(offsets[k]));
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        weights[k] = std::exp(-0.5 * (offsets[k] - nearest) * (offsets[k] + nearest));
        sum += weights[k];
    }
    for (int k = 0; k < n; ++k)
        weights[k] /= sum;
}

double FootprintFraction(const CFootprint& footprint, double sinAlpha) {
    if (footprint.beamHeight <= 0.0 && footprint.beamSigma <= 0.0) return 1.0;
    const double projected = footprint.sampleLength * std::fabs(sinAlpha); // mm across the beam
    if (footprint.profile == EBeamProfile::kUniform)
        return std::fmin(1.0, projected / footprint.beamHeight);
    const double s = footprint.beamSigma > 0.0
                         ? footprint.beamSigma
                         : footprint.beamHeight / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    return std::erf(projected / (2.0 * std::sqrt(2.0) * s));
}

double OffsetQ(double q, double k0, double offsetDeg) {
    if (offsetDeg == 0.0) return q;
    double sinAlpha, cosAlpha;
    GlancingAngle(q, k0, &sinAlpha, &cosAlpha);
    const double delta = offsetDeg * constants::kDegToRad;
    // sin(alpha + delta) without forming alpha.
    return 2.0 * k0 * (sinAlpha * std::cos(delta) + cosAlpha * std::sin(delta));
}

void ConvolvedCurve(const CInstrument& instrument, const double* x, const double* sigma, int n,
                    const CBatchModel& model, const CNodeFootprint& footprint, double* out) {
    const int m = ResolutionNodeCount(instrument.resolution);
    std::vector<double> offsets(m), weights(m);
    ResolutionWeights(instrument.resolution, offsets.data(), weights.data());
    std::vector<double> nodes(static_cast<size_t>(n) * m), values(nodes.size());
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < m; ++k)
            nodes[static_cast<size_t>(i) * m + k] = x[i] + offsets[k] * sigma[i];
    if (!nodes.empty()) model(nodes.data(), static_cast<int>(nodes.size()), values.data());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = 0; k < m; ++k) {
            const size_t j = static_cast<size_t>(i) * m + k;
            sum += weights[k] * footprint(nodes[j]) * values[j];
        }
        out[i] = instrument.scale * sum + instrument.background;
    }
}

void InstrumentCurve(const CInstrument& instrument, double k0, const double* q, int n,
                     const CBatchModel& model, double* out) {
    std::vector<double> moved(n), sigma(n);
    for (int i = 0; i < n; ++i) {
        moved[i] = OffsetQ(q[i], k0, instrument.thetaOffset);
        sigma[i] = QResolutionSigma(instrument.resolution, moved[i], k0);
    }
    const CFootprint& footprint = instrument.footprint;
    const double sinPerQ = 1.0 / (2.0 * k0);
    ConvolvedCurve(
        instrument, moved.data(), sigma.data(), n, model,
        [&footprint, sinPerQ](double node) { return FootprintFraction(footprint, node * sinPerQ); },
        out);
}

void EnergyInstrumentCurve(const CInstrument& instrument, double fraction, const double* energies,
                           int n, const CBatchModel& model, double* out) {
    std::vector<double> sigma(n);
    for (int i = 0; i < n; ++i)
        sigma[i] = ResolutionSigma(instrument.resolution, energies[i]);
    ConvolvedCurve(
        instrument, energies, sigma.data(), n, model, [fraction](double) { return fraction; }, out);
}
