// The resolution of a reflectivity scan on a sample whose curve is hard to
// integrate: twenty W/Si bilayers on a Si wafer, whose Bragg peaks and
// Kiessig fringes are sharp against the resolution (peak width 0.006
// 1/Angstrom, R from 0.7 down to 1e-7 within a few sigma).  The scan's node
// sum against a direct fine-grid convolution of the program's own specular
// reflectivity, with sigma_q written here from the instrument's parts:
//   sigma_q^2 = sigma_abs^2 + (q sigma_rel)^2 + (q cot(alpha) sigma_alpha)^2
//               + (q sigma_lambda / lambda)^2,   sin(alpha) = q lambda / (4 pi).
// Dense scans (points closer than the resolution, summed on the shared grid)
// of that multilayer, a thick film and a rough substrate against direct sums,
// and with every part of the instrument against the formulas written here.

#include "results/ResolutionGrid.h"

#include "support/FilmOnSilicon.h"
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

namespace {

// A rough Si wafer alone: R falls from 1 to below 1e-10 by 0.4 1/Angstrom.
struct RoughSubstrate : CScanSample {
    RoughSubstrate() {
        sim.light.SetEnergy(kEnergy);
        AddMaterialLayer(sim, "Wafer", "Si", 2.33, 0.0, 8.0);
        AssignText(sim.substrate, "Wafer");
        Freeze();
    }
};

// A 2000 Angstrom Ni film on Si: Kiessig fringes 0.0031 1/Angstrom apart,
// three sigma of the resolution below.
struct ThickFilm : CFilmOnSilicon {
    ThickFilm() : CFilmOnSilicon("Ni", 8.9, 2000.0, 3.0, kEnergy) {}
};

// Whether the scan of q through the instrument is summed on the shared grid:
// SharedGridCurve takes the same points and sigmas (of a flat curve, which
// does not refine) or declines.
bool OnTheGrid(const CInstrument& instrument, double k0, const std::vector<double>& q) {
    std::vector<double> moved, sigma, out(q.size());
    for (double x : q) {
        moved.push_back(OffsetQ(x, k0, instrument.thetaOffset));
        sigma.push_back(QResolutionSigma(instrument.resolution, moved.back(), k0));
    }
    auto flat = [](const double*, const int*, int count, double* values) {
        std::fill(values, values + count, 1.0);
    };
    return SharedGridCurve(
        instrument, moved.data(), sigma.data(), static_cast<int>(q.size()), flat,
        [](double) { return 1.0; }, out.data());
}

std::vector<double> Dense(double from, double to, double step) {
    std::vector<double> q;
    for (double x = from; x <= to; x += step)
        q.push_back(x);
    return q;
}

} // namespace

// A lab resolution (sigma_q = 0.001 1/Angstrom) on scans with points 0.0007
// apart.  The default sums are within 1e-5 relative of a direct sum on 65
// nodes over +-6 sigma wherever R > 1e-10 (the trapezoid rule; against 129
// nodes it moves by less than 3e-8 on these samples, measured; the grid was
// seen within 2e-7).  17 fixed nodes per point are what a script asks for:
// on the grid they come at least as close to the direct sum as the same
// count per point (seen: 11 to 30 times closer, 2e-4 against 7e-3 at the
// thick film's critical edge, since the lattice spacing is at most theirs).
TEST(MultilayerResolution, DenseScansOnTheGridMatchADirectSum) {
    Multilayer multilayer;
    ThickFilm film;
    RoughSubstrate substrate;
    const struct {
        const char* name;
        CScanSample* sample;
    } samples[] = {
        {"multilayer", &multilayer}, {"thick film", &film}, {"rough substrate", &substrate}};
    const std::vector<double> q = Dense(0.005, 0.4, 0.0007);
    const int n = static_cast<int>(q.size());
    const double sigma = 0.001;
    for (const auto& sample : samples) {
        CScanSample& s = *sample.sample;
        auto r = [&s](double x) { return s.R(x); };
        std::vector<double> direct;
        for (double x : q)
            direct.push_back(DirectGaussianConvolution(r, x, sigma, 65, 6.0));
        // The largest relative distance of a curve to the direct sum.
        auto worst = [&](const std::vector<double>& curve) {
            double largest = 0;
            for (int i = 0; i < n; ++i)
                if (direct[i] > 1e-10)
                    largest = std::fmax(largest, std::fabs(curve[i] / direct[i] - 1));
            return largest;
        };
        SCOPED_TRACE(sample.name);
        CInstrument instrument;
        instrument.resolution.absolute = sigma;
        ASSERT_TRUE(OnTheGrid(instrument, s.sim.light.k0, q));
        const std::vector<double> curve = s.Curve(instrument, q);
        double moved = 0; // the largest change the resolution makes
        int compared = 0;
        for (int i = 0; i < n; ++i) {
            if (direct[i] <= 1e-10) continue;
            ++compared;
            EXPECT_NEAR(curve[i], direct[i], 1e-5 * direct[i]) << "q " << q[i];
            moved = std::fmax(moved, std::fabs(s.R(q[i]) / direct[i] - 1));
        }
        EXPECT_GT(compared, 100);
        EXPECT_GT(moved, 0.01); // the resolution matters on this curve

        instrument.resolution.points = 17;
        instrument.resolution.adaptive = false;
        ASSERT_TRUE(OnTheGrid(instrument, s.sim.light.k0, q));
        std::vector<double> own(n);
        const std::vector<double> sigmas(n, sigma);
        ConvolvedCurve(
            instrument, q.data(), sigmas.data(), n,
            [&r](const double* nodes, const int*, int count, double* values) {
                for (int j = 0; j < count; ++j)
                    values[j] = r(nodes[j]);
            },
            [](double) { return 1.0; }, own.data());
        EXPECT_LE(worst(s.Curve(instrument, q)), worst(own));
    }
}

// Every part of the instrument on the grid: sigma_q of all four parts, the
// angle offset, a uniform beam's footprint (its kink at 0.082 1/Angstrom in
// the scan), unpolarized light, scale and background, against the formulas
// written here: at q' = 2 k0 sin(alpha + delta),
//   I = scale * int N(q'' - q'; sigma_q(q')) F(q'') (R_s + R_p)(q'') / 2 dq''
//       + background,   F = min(1, L |q''| / (2 k0 h)),
// by the trapezoid rule on 1601 nodes over +-10 sigma (its own error below
// 1e-7 here, also across the footprint's kink).
TEST(MultilayerResolution, EveryInstrumentPartHoldsOnTheGrid) {
    ThickFilm s;
    const Resolution parts = {"all four", 0.0003, 0.005, 0.003, 0.001};
    const double offsetDeg = 0.01, beam = 0.1, length = 10.0; // degrees, mm, mm
    CInstrument instrument;
    instrument.resolution.absolute = parts.absolute;
    instrument.resolution.relative = parts.relative;
    instrument.resolution.angle = parts.angleDeg;
    instrument.resolution.wavelength = parts.wavelength;
    instrument.thetaOffset = offsetDeg;
    instrument.footprint = {beam, length, EBeamProfile::kUniform};
    instrument.mixedPolarization = true;
    instrument.scale = 1.7;
    instrument.background = 1e-8;
    const double k0 = s.sim.light.k0;
    const std::vector<double> q = Dense(0.06, 0.12, 0.0005);
    ASSERT_TRUE(OnTheGrid(instrument, k0, q));
    const std::vector<double> curve = s.Curve(instrument, q);

    CLight sigmaLight = s.sim.light, piLight = s.sim.light;
    sigmaLight.SetPolarization('S');
    piLight.SetPolarization('P');
    auto measured = [&](double x) {
        double rs, rp;
        EXPECT_TRUE(SpecularReflectivity(s.model, sigmaLight, CInstrument(), x, s.ws, &rs));
        EXPECT_TRUE(SpecularReflectivity(s.model, piLight, CInstrument(), x, s.ws, &rp));
        const double f = std::fmin(1.0, length * std::fabs(x) / (2 * k0) / beam);
        return f * (rs + rp) / 2;
    };
    for (size_t i = 0; i < q.size(); ++i) {
        const double moved = 2 * k0 * std::sin(std::asin(q[i] / (2 * k0)) + offsetDeg * M_PI / 180);
        const double expected =
            1.7 * DirectGaussianConvolution(measured, moved, SigmaQ(parts, moved), 1601, 10) + 1e-8;
        EXPECT_NEAR(curve[i], expected, 1e-5 * expected) << "q " << q[i];
    }
}
