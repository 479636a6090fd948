// The shared resolution grid on curves written here: which scans take it,
// what it asks the model for, and its sums against the per-point sums and
// against a direct fine-grid convolution.
#include "results/ResolutionGrid.h"

#include "support/DirectConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

// A smooth falling curve with a narrow peak at 0.1 (half width 3e-4:
// narrower than the node spacing of the resolutions below, so their sums
// must refine there; a peak far narrower than every spacing that the nodes
// of both spacings miss alike is missed by any sum that compares two
// spacings, on the grid and per point).
double Peaked(double q) {
    const double d = (q - 0.1) / 3e-4;
    return 1.0 / (1.0 + 1e6 * std::pow(q, 4)) + 1e-3 / (1.0 + d * d);
}

// A model that evaluates Peaked and keeps every node and its point.
struct CRecorder {
    std::vector<double> nodes;
    std::vector<int> owners;
    int batches = 0;
    CBatchModel Model() {
        return [this](const double* x, const int* points, int count, double* values) {
            ++batches;
            for (int j = 0; j < count; ++j) {
                nodes.push_back(x[j]);
                owners.push_back(points[j]);
                values[j] = Peaked(x[j]);
            }
        };
    }
};

double Flat(double) {
    return 1.0;
}

std::vector<double> Range(double from, double step, int n) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = from + step * i;
    return x;
}

CInstrument FixedNodes(int points, double range) {
    CInstrument instrument;
    instrument.resolution.absolute = 1.0; // only marks the resolution as on
    instrument.resolution.points = points;
    instrument.resolution.range = range;
    instrument.resolution.adaptive = false;
    return instrument;
}

} // namespace

// Dense scans (points closer than the resolution) take the grid and ask for
// each node once, fewer than the per-point sums would; sparse ones do not
// and the model is not called.
TEST(ResolutionGrid, DenseScansShareNodesAndSparseScansKeepTheirOwn) {
    const struct {
        const char* name;
        double step;  // between points, in sigma
        int points;   // nodes per point
        double range; // sigma
        bool grid;
    } cases[] = {
        {"17 nodes, points 0.7 sigma apart", 0.7, 17, 6.0, true},
        {"25 nodes, points 2 sigma apart", 2.0, 25, 6.0, true},
        {"5 nodes, points 1 sigma apart", 1.0, 5, 2.0, true},
        {"17 nodes, points 20 sigma apart", 20.0, 17, 6.0, false},
        {"3 nodes, points 3 sigma apart", 3.0, 3, 1.0, false},
        {"1 node", 0.1, 1, 6.0, false},
    };
    const double sigma = 0.001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 60;
        const std::vector<double> x = Range(0.05, c.step * sigma, n);
        const std::vector<double> sigmas(n, sigma);
        CInstrument instrument = FixedNodes(c.points, c.range);
        CRecorder recorder;
        std::vector<double> out(n);
        EXPECT_EQ(SharedGridCurve(instrument, x.data(), sigmas.data(), n, recorder.Model(), Flat,
                                  out.data()),
                  c.grid);
        if (!c.grid) {
            EXPECT_EQ(recorder.batches, 0);
            continue;
        }
        EXPECT_EQ(recorder.batches, 1); // fixed nodes: one pass
        EXPECT_LT(recorder.nodes.size(), static_cast<size_t>(n) * c.points);
        EXPECT_EQ(std::set<double>(recorder.nodes.begin(), recorder.nodes.end()).size(),
                  recorder.nodes.size());
    }
}

// Every node is handed over with the point that asked for it first, batch
// by batch in the order point, position: in the first pass that is the
// lowest point whose interval holds it; in the refinement passes the nodes
// lie within their point's interval too.
TEST(ResolutionGrid, NodesCarryThePointThatAsksForThem) {
    const int n = 80;
    const std::vector<double> x = Range(0.06, 0.001, n); // across the peak
    const std::vector<double> sigmas(n, 0.002);
    CInstrument instrument;
    instrument.resolution.absolute = 0.002;
    std::vector<int> batchOf;
    CRecorder recorder;
    const CBatchModel record = recorder.Model();
    auto model = [&](const double* nodes, const int* points, int count, double* values) {
        batchOf.insert(batchOf.end(), count, recorder.batches);
        record(nodes, points, count, values);
    };
    std::vector<double> out(n);
    ASSERT_TRUE(SharedGridCurve(instrument, x.data(), sigmas.data(), n, model, Flat, out.data()));
    EXPECT_GT(recorder.batches, 1); // the peak refines
    // Reach of a point: range sigma plus its own node spacing (0.001).
    const double reach = 6 * 0.002 + 0.001;
    for (size_t j = 0; j < recorder.nodes.size(); ++j) {
        const int owner = recorder.owners[j];
        const double node = recorder.nodes[j];
        SCOPED_TRACE("node " + std::to_string(node) + " batch " + std::to_string(batchOf[j]));
        EXPECT_LE(std::fabs(node - x[owner]), reach);
        if (j > 0 && batchOf[j] == batchOf[j - 1]) {
            const int before = recorder.owners[j - 1];
            EXPECT_TRUE(before < owner || (before == owner && recorder.nodes[j - 1] < node));
        }
        if (batchOf[j] == 0 && owner > 0) { // else the point below would have it
            EXPECT_GT(std::fabs(node - x[owner - 1]), 6 * 0.002);
        }
    }
}

// On a curve smooth against the spacing the grid's sums agree with the
// per-point sums of as many nodes per point: both integrate the same
// interval, their interior quadrature errors are far below 1e-12 here, and
// they differ in their end cells, 6 sigma out, where the Gaussian is 1e-8 of
// its centre (2e-10 relative seen; 5e-9 allowed).  With scale and
// background; a point with sigma = 0 is the curve itself, and the order of
// the points changes nothing (the same nodes and arithmetic: bit for bit on
// one machine).
TEST(ResolutionGrid, SmoothCurvesMatchThePerPointSums) {
    const int n = 50;
    std::vector<double> x = Range(0.0, 0.004, n);
    std::vector<double> sigmas(n);
    for (int i = 0; i < n; ++i)
        sigmas[i] = 0.02 * x[i] + 0.001 * (i > 0); // point 0: sigma 0
    CInstrument instrument = FixedNodes(25, 6.0);
    instrument.scale = 2.5;
    instrument.background = 1e-6;
    auto smooth = [](const double* nodes, const int*, int count, double* values) {
        for (int j = 0; j < count; ++j)
            values[j] = 1.0 / (1.0 + 1e6 * std::pow(nodes[j], 4));
    };
    // Smooth too: a footprint's kink would cost either sum its fast
    // convergence.
    auto footprint = [](double q) { return 1.0 - 0.9 * std::exp(-q * q / 0.0009); };
    std::vector<double> grid(n), own(n);
    ASSERT_TRUE(
        SharedGridCurve(instrument, x.data(), sigmas.data(), n, smooth, footprint, grid.data()));
    ConvolvedCurve(instrument, x.data(), sigmas.data(), n, smooth, footprint, own.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(grid[i], own[i], 5e-9 * own[i]) << x[i];
    EXPECT_EQ(grid[0], 2.5 * footprint(0.0) + 1e-6); // M(0) F(0) itself

    std::vector<double> reversed(n);
    std::reverse(x.begin(), x.end());
    std::reverse(sigmas.begin(), sigmas.end());
    ASSERT_TRUE(SharedGridCurve(instrument, x.data(), sigmas.data(), n, smooth, footprint,
                                reversed.data()));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(reversed[n - 1 - i], grid[i]);
}

// The adaptive sums refine the grid where a peak is narrower than the
// spacing and then meet a direct convolution (trapezoid on 40001 nodes over
// +-8 sigma: its own error is below 1e-9 here) within 1e-5 relative.
TEST(ResolutionGrid, AdaptiveSumsResolveANarrowPeak) {
    for (double sigma : {0.0005, 0.002}) {
        SCOPED_TRACE(sigma);
        const int n = 61;
        const std::vector<double> x = Range(0.085, 0.0005, n);
        const std::vector<double> sigmas(n, sigma);
        CInstrument instrument;
        instrument.resolution.absolute = sigma;
        CRecorder recorder;
        std::vector<double> out(n);
        ASSERT_TRUE(SharedGridCurve(instrument, x.data(), sigmas.data(), n, recorder.Model(), Flat,
                                    out.data()));
        EXPECT_GT(recorder.batches, 1);
        double moved = 0;
        for (int i = 0; i < n; ++i) {
            const double direct = DirectGaussianConvolution(Peaked, x[i], sigma, 40001, 8);
            EXPECT_NEAR(out[i], direct, 1e-5 * direct) << x[i];
            moved = std::fmax(moved, std::fabs(Peaked(x[i]) / direct - 1));
        }
        EXPECT_GT(moved, 0.01); // the peak matters
    }
}
