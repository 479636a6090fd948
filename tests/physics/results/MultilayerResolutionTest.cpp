// The resolution of a reflectivity scan on a sample whose curve is hard to
// integrate: twenty W/Si bilayers on a Si wafer, whose Bragg peaks and
// Kiessig fringes are sharp against the resolution (peak width 0.006
// 1/Angstrom, R from 0.7 down to 1e-7 within a few sigma).  The scan's node
// sum against a direct fine-grid convolution of the program's own specular
// reflectivity, with sigma_q written here from the instrument's parts:
//   sigma_q^2 = sigma_abs^2 + (q sigma_rel)^2 + (q cot(alpha) sigma_alpha)^2
//               + (q sigma_lambda / lambda)^2,   sin(alpha) = q lambda / (4 pi).

#include "support/ScanSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kEnergy = 8048.0; // eV
const double kLambda = 12398.326 / kEnergy;

struct Multilayer : CScanSample {
    Multilayer() {
        sim.light.SetEnergy(kEnergy);
        AddMaterialLayer(sim, "W", "W", 19.3, 20.0, 3.0);
        AddMaterialLayer(sim, "Si", "Si", 2.33, 30.0, 3.0);
        AddMaterialLayer(sim, "Wafer", "Si", 2.33, 0.0, 3.0);
        AssignText(sim.structure, "20*(W,Si)");
        AssignText(sim.substrate, "Wafer");
        Freeze();
    }
    // Trapezoid rule on 1601 nodes over +-10 sigma: against 3201 nodes it
    // moves by less than 2e-9 relative on this sample (measured for every
    // sigma below), far below the tolerance.
    double Direct(double q, double sigma) { return CScanSample::Direct(q, sigma, 1601, 10); }
};

struct Resolution {
    const char* name;
    double absolute;   // 1/Angstrom
    double relative;   // sigma_q / q
    double angleDeg;   // sigma of the glancing angle, degrees
    double wavelength; // sigma_lambda / lambda
};

double SigmaQ(const Resolution& r, double q) {
    const double alpha = std::asin(q * kLambda / (4 * M_PI));
    const double angle = q / std::tan(alpha) * r.angleDeg * M_PI / 180;
    return std::sqrt(r.absolute * r.absolute + std::pow(q * r.relative, 2) + angle * angle +
                     std::pow(q * r.wavelength, 2));
}

// From the total-reflection edge (0.05 1/Angstrom for W) through the first
// three Bragg peaks (0.126, 0.251, 0.377) into the fringes at R ~ 1e-7.
std::vector<double> Grid() {
    std::vector<double> q;
    for (double x = 0.005; x <= 0.6; x *= 1.1)
        q.push_back(x);
    for (double peak : {0.1257, 0.2513, 0.3770})
        q.push_back(peak);
    return q;
}

} // namespace

// The default sum (nodes over +-6 sigma, their spacing halved where the sum
// still moves) is within 1e-5 relative of the direct convolution wherever
// R > 1e-10, for lab and beamline resolutions given in every form, also
// where sigma_q is as wide as a Bragg peak and fixed nodes miss the peaks.
TEST(MultilayerResolution, DefaultSumMatchesADirectConvolution) {
    Multilayer s;
    const Resolution cases[] = {
        {"absolute 0.0003", 0.0003, 0, 0, 0},
        {"absolute 0.001", 0.001, 0, 0, 0},
        {"absolute 0.003 (a Bragg peak's width)", 0.003, 0, 0, 0},
        {"relative 0.01", 0, 0.01, 0, 0},
        {"relative 0.05", 0, 0.05, 0, 0},
        {"angle 0.005 degrees", 0, 0, 0.005, 0},
        {"wavelength 0.002", 0, 0, 0, 0.002},
        {"all four", 0.0005, 0.01, 0.003, 0.001},
    };
    const std::vector<double> q = Grid();
    for (const Resolution& r : cases) {
        SCOPED_TRACE(r.name);
        CInstrument instrument;
        instrument.resolution.absolute = r.absolute;
        instrument.resolution.relative = r.relative;
        instrument.resolution.angle = r.angleDeg;
        instrument.resolution.wavelength = r.wavelength;
        const std::vector<double> curve = s.Curve(instrument, q);
        double moved = 0; // the largest change the resolution makes
        for (size_t i = 0; i < q.size(); ++i) {
            const double direct = s.Direct(q[i], SigmaQ(r, q[i]));
            if (direct <= 1e-10) continue;
            EXPECT_NEAR(curve[i], direct, 1e-5 * direct) << "q " << q[i];
            moved = std::fmax(moved, std::fabs(s.R(q[i]) / direct - 1));
        }
        EXPECT_GT(moved, 0.05); // the resolution matters on this curve
    }
}

// Fixed nodes are what they are: 25 nodes over +-6 sigma miss the Bragg
// peaks when sigma_q is as wide as one (so the refinement above is needed),
// and more nodes converge to the direct convolution.
TEST(MultilayerResolution, FixedNodesConvergeWithTheirSpacing) {
    Multilayer s;
    const Resolution wide = {"absolute 0.003", 0.003, 0, 0, 0};
    const std::vector<double> q = {0.1257, 0.2513};
    std::vector<double> direct;
    for (double x : q)
        direct.push_back(s.Direct(x, SigmaQ(wide, x)));
    double previous = 1e300;
    for (int points : {25, 49, 97}) {
        CInstrument instrument;
        instrument.resolution.absolute = wide.absolute;
        instrument.resolution.points = points;
        instrument.resolution.adaptive = false;
        const std::vector<double> curve = s.Curve(instrument, q);
        double worst = 0;
        for (size_t i = 0; i < q.size(); ++i)
            worst = std::fmax(worst, std::fabs(curve[i] / direct[i] - 1));
        SCOPED_TRACE(points);
        if (points == 25) {
            EXPECT_GT(worst, 1e-3);
        }
        EXPECT_LT(worst, previous);
        previous = worst;
    }
    EXPECT_LT(previous, 1e-6);
}
