#include "results/Instrument.h"

#include "base/Constants.h"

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

} // namespace

bool CheckInstrument(const CInstrument& instrument, std::string* error) {
    const CResolution& r = instrument.resolution;
    const CFootprint& f = instrument.footprint;
    if (!(r.sigma >= 0.0) || !Finite(r.sigma))
        return Fail(error, "resolution %g is not a number >= 0", r.sigma);
    if (r.points < 1) return Fail(error, "resolution points %g: at least 1 is needed", r.points);
    if (!(r.range > 0.0) || !Finite(r.range))
        return Fail(error, "resolution range %g is not a number > 0", r.range);
    if (!(f.beamHeight >= 0.0) || !Finite(f.beamHeight))
        return Fail(error, "beam height %g mm is not a number >= 0", f.beamHeight);
    if (!(f.sampleLength >= 0.0) || !Finite(f.sampleLength))
        return Fail(error, "sample length %g mm is not a number >= 0", f.sampleLength);
    if (f.beamHeight > 0.0 && f.sampleLength == 0.0)
        return Fail(error, "sample length %g mm: a footprint needs a sample", f.sampleLength);
    if (!Finite(instrument.scale)) return Fail(error, "scale %g is not finite", instrument.scale);
    if (!Finite(instrument.background))
        return Fail(error, "background %g is not finite", instrument.background);
    return true;
}

double ResolutionSigma(const CResolution& resolution, double x) {
    return resolution.relative ? resolution.sigma * std::fabs(x) : resolution.sigma;
}

int ResolutionNodeCount(const CResolution& resolution) {
    return resolution.sigma > 0.0 ? resolution.points : 1;
}

void ResolutionWeights(const CResolution& resolution, double* offsets, double* weights) {
    const int n = ResolutionNodeCount(resolution);
    if (n == 1) {
        offsets[0] = 0.0;
        weights[0] = 1.0;
        return;
    }
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        offsets[k] = -resolution.range + 2.0 * resolution.range * k / (n - 1);
        weights[k] = std::exp(-0.5 * offsets[k] * offsets[k]);
        sum += weights[k];
    }
    for (int k = 0; k < n; ++k)
        weights[k] /= sum;
}

double FootprintFraction(const CFootprint& footprint, double sinAlpha) {
    if (footprint.beamHeight <= 0.0) return 1.0;
    const double projected = footprint.sampleLength * std::fabs(sinAlpha); // mm across the beam
    if (footprint.profile == EBeamProfile::kUniform)
        return std::fmin(1.0, projected / footprint.beamHeight);
    const double s = footprint.beamHeight / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    return std::erf(projected / (2.0 * std::sqrt(2.0) * s));
}

void ConvolvedCurve(const CInstrument& instrument, const double* x, int n, const CBatchModel& model,
                    const CNodeFootprint& footprint, double* out) {
    const int m = ResolutionNodeCount(instrument.resolution);
    std::vector<double> offsets(m), weights(m);
    ResolutionWeights(instrument.resolution, offsets.data(), weights.data());
    std::vector<double> nodes(static_cast<size_t>(n) * m), values(nodes.size());
    for (int i = 0; i < n; ++i) {
        const double sigma = ResolutionSigma(instrument.resolution, x[i]);
        for (int k = 0; k < m; ++k)
            nodes[static_cast<size_t>(i) * m + k] = x[i] + offsets[k] * sigma;
    }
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

void InstrumentCurve(const CInstrument& instrument, double wavelength, const double* q, int n,
                     const CBatchModel& model, double* out) {
    const double sinPerQ = wavelength / constants::kFourPi;
    const CFootprint& footprint = instrument.footprint;
    ConvolvedCurve(
        instrument, q, n, model,
        [&footprint, sinPerQ](double node) { return FootprintFraction(footprint, node * sinPerQ); },
        out);
}
