// A sample for the scan tests, set up in a CSimulation and frozen into a
// model, with a workspace for single calculations on this thread and a pool
// of two threads (and their workspaces) for curves; the program's specular
// reflectivity, its scan through an instrument, and a direct fine-grid
// convolution of that reflectivity (the reference of the resolution tests).
#pragma once

#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Scans.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include "support/DirectConvolution.h"
#include "support/MaterialLayer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessarin;

struct CScanSample {
    CSimulation sim;
    CModel model; // frozen from sim by Freeze
    CWorkspace ws;
    CThreadPool pool{2};
    CWorkspaceSet spaces;

    CScanSample() = default;
    CScanSample(const CScanSample&) = delete;
    CScanSample& operator=(const CScanSample&) = delete;

    void Freeze() { model = FreezeModel(sim); }

    // The specular reflectivity at q_z (1/Angstrom).
    double R(double q) {
        double value;
        EXPECT_TRUE(SpecularReflectivity(model, sim.light, CInstrument(), q, ws, &value));
        return value;
    }
    // The scan of the q_z through the instrument.
    std::vector<double> Curve(const CInstrument& instrument, const std::vector<double>& q) {
        std::vector<double> out(q.size());
        EXPECT_TRUE(ReflectivityCurve(model, sim.light, instrument, q.data(),
                                      static_cast<int>(q.size()), pool, spaces, out.data()));
        return out;
    }
    // R convolved with a Gaussian of standard deviation sigma by the
    // trapezoid rule on `points` nodes over +-range sigma.
    double Direct(double q, double sigma, int points, double range) {
        return DirectGaussianConvolution([this](double x) { return R(x); }, q, sigma, points,
                                         range);
    }
};
