// The resolution convolution of the instrument against a direct fine-grid
// convolution of a film's reflectivity curve, and its convergence with the
// number of nodes and their range.
#include "results/Instrument.h"

#include "support/DirectConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace tessarin;

namespace {

using cd = std::complex<double>;

// Reflectivity of a 300 Angstrom film (delta 1.5e-5, beta 1e-6) on a
// substrate (delta 7.6e-6, beta 1.7e-7) at 8048 eV: Fresnel coefficients
// of the normal wave numbers and one Airy sum, R(-q) = R(q).
double FilmReflectivity(double q) {
    const double k0 = 2 * M_PI / (12398.326 / 8048.0);
    const double kz = std::fabs(q) / 2;
    auto normal = [&](double delta, double beta) {
        return std::sqrt(cd(kz * kz - 2 * k0 * k0 * delta, 2 * k0 * k0 * beta));
    };
    const cd k1 = normal(1.5e-5, 1e-6), k2 = normal(7.6e-6, 1.7e-7);
    const cd r01 = (kz - k1) / (kz + k1), r12 = (k1 - k2) / (k1 + k2);
    const cd phase = std::exp(cd(0, 2) * k1 * 300.0);
    return std::norm((r01 + r12 * phase) / (1.0 + r01 * r12 * phase));
}

void Model(const double* nodes, const int*, int count, double* values) {
    for (int i = 0; i < count; ++i)
        values[i] = FilmReflectivity(nodes[i]);
}

double DirectConvolution(double q, double sigma) {
    return DirectGaussianConvolution(FilmReflectivity, q, sigma, 16001, 8);
}

std::vector<double> Curve(const CInstrument& instrument, const std::vector<double>& q) {
    std::vector<double> out(q.size());
    InstrumentCurve(instrument, 2 * M_PI / (12398.326 / 8048.0), q.data(),
                    static_cast<int>(q.size()), Model, out.data());
    return out;
}

// q from just above the critical edge into the fringes.
std::vector<double> Grid() {
    std::vector<double> q;
    for (double x = 0.02; x <= 0.3; x += 0.0037)
        q.push_back(x);
    return q;
}

double WorstRelativeError(const CInstrument& instrument, const std::vector<double>& reference) {
    const std::vector<double> q = Grid();
    const std::vector<double> curve = Curve(instrument, q);
    double worst = 0;
    for (size_t i = 0; i < q.size(); ++i)
        worst = std::fmax(worst, std::fabs(curve[i] - reference[i]) / reference[i]);
    return worst;
}

} // namespace

TEST(Resolution, DefaultNodesMatchADirectConvolution) {
    const struct {
        double sigma;
        bool relative;
    } cases[] = {{0.0005, false}, {0.002, false}, {0.02, true}, {0.05, true}};
    const std::vector<double> q = Grid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sigma);
        CInstrument instrument;
        (c.relative ? instrument.resolution.relative : instrument.resolution.absolute) = c.sigma;
        std::vector<double> reference;
        for (double x : q)
            reference.push_back(DirectConvolution(x, c.relative ? c.sigma * x : c.sigma));
        EXPECT_LT(WorstRelativeError(instrument, reference), 2e-4);
        // The convolution is not the bare curve: the test sees the smoothing.
        double change = 0;
        for (size_t i = 0; i < q.size(); ++i)
            change = std::fmax(change, std::fabs(reference[i] / FilmReflectivity(q[i]) - 1));
        EXPECT_GT(change, 0.05);
    }
}

TEST(Resolution, ConvergesWithPointsAndRange) {
    const double sigma = 0.003;
    const std::vector<double> q = Grid();
    std::vector<double> reference;
    for (double x : q)
        reference.push_back(DirectConvolution(x, sigma));
    const struct {
        int points;
        double range;
    } steps[] = {{5, 2.0}, {9, 3.0}, {17, 4.0}, {33, 5.0}, {65, 6.0}};
    double previous = 1e300;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.points);
        CInstrument instrument;
        instrument.resolution.absolute = sigma;
        instrument.resolution.points = s.points;
        instrument.resolution.adaptive = false; // exactly these nodes
        instrument.resolution.range = s.range;
        const double error = WorstRelativeError(instrument, reference);
        EXPECT_LT(error, previous);
        previous = error;
    }
    EXPECT_LT(previous, 1e-7);
}

TEST(Resolution, WithoutSigmaTheCurveIsTheModel) {
    const std::vector<double> q = Grid();
    CInstrument instrument;
    instrument.resolution.points = 33; // ignored without a sigma
    const std::vector<double> curve = Curve(instrument, q);
    for (size_t i = 0; i < q.size(); ++i)
        EXPECT_EQ(curve[i], FilmReflectivity(q[i]));
}
