// The interatomic mode against a coupled-dipole calculation written here:
// point dipoles of polarizability alpha = -r_e f / K^2 on the lattice, each
// driven by the incident wave and by the fields of all others (the dyadic
// Green's function summed directly over the lattice, which converges for a
// wave number K with a clearly positive imaginary part), and the plane-wave
// fields of the dipole sheet.
#include "FilmFixture.h"

#include "atoms/TensorAtoms.h"
#include "engine/SlabScattering.h"
#include "engine/WaveFunctions.h"
#include "setup/CReciprocalLattice.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace film;

namespace {

using Vec = std::array<cplx, 3>;
using Mat = std::array<Vec, 3>;

// Field at r of a unit dipole at the origin, as a matrix acting on p:
// e^{iKr}/r [K^2 (I - n n) + (3 n n - I)(1/r^2 - i K/r)].
Mat DipoleField(double x, double y, double z, cplx K) {
    const double r = std::sqrt(x * x + y * y + z * z);
    const double n[3] = {x / r, y / r, z / r};
    const cplx e = std::exp(cplx(0, 1) * K * r) / r;
    const cplx near = 1.0 / (r * r) - cplx(0, 1) * K / r;
    Mat g{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double nn = n[i] * n[j], delta = i == j ? 1.0 : 0.0;
            g[i][j] = e * (K * K * (delta - nn) + (3.0 * nn - delta) * near);
        }
    return g;
}

// Solves the 3 x 3 system m x = b by Cramer's rule.
Vec Solve(const Mat& m, const Vec& b) {
    auto det = [](const Mat& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const cplx d = det(m);
    Vec x;
    for (int c = 0; c < 3; ++c) {
        Mat a = m;
        for (int r = 0; r < 3; ++r)
            a[r][c] = b[r];
        x[c] = det(a) / d;
    }
    return x;
}

// e_theta (p = 0) or e_phi (p = 1) of the direction q for wave number K.
Vec Polarization(const Vec& q, cplx K, int p) {
    const double inPlane = std::hypot(q[0].real(), q[1].real());
    const double c = q[0].real() / inPlane, s = q[1].real() / inPlane;
    if (p == 1) return {-s, c, 0.0};
    const cplx cosTheta = q[2] / K, sinTheta = inPlane / K;
    return {cosTheta * c, cosTheta * s, -sinTheta};
}

} // namespace

TEST(Interatomic, OnePlaneEqualsCoupledDipoles) {
    CReciprocalLattice lattice;
    lattice.SetLattice({3.0, 0.0}, {1.0, 3.2}, 3.2);
    // A strong scatterer, so that the coupling changes the amplitudes by
    // about a percent.
    const cplx f(2000.0, -300.0);
    CScatteringFactorAtom atom(Complex(f.real(), f.imag()));
    CSlab slab;
    AddAtomToSlab(slab, &atom, Vec3{0.0, 0.0, 0.0});
    std::vector<double> elm(constants::kElmTableSize);

    const cplx K(4.05, 0.6);
    const cplx alpha = -kRe * f / (K * K);
    for (double thetaDeg : {40.0, 140.0}) {
        const double theta = thetaDeg * constants::kDegToRad, phi = 20.0 * constants::kDegToRad;
        const double k[3] = {K.real() * std::sin(theta) * std::cos(phi),
                             K.real() * std::sin(theta) * std::sin(phi),
                             K.real() * std::cos(theta)};
        const bool reversed = k[2] < 0.0;
        const cplx kz = RootUpper(K * K - k[0] * k[0] - k[1] * k[1]);

        // The lattice sum of the dipole fields at the origin, with the Bloch
        // phase of the incident wave.
        Mat lattice_sum{};
        const int n = 40;
        for (int j1 = -n; j1 <= n; ++j1)
            for (int j2 = -n; j2 <= n; ++j2) {
                if (j1 == 0 && j2 == 0) continue;
                const double x = j1 * lattice.A1.x + j2 * lattice.A2.x;
                const double y = j1 * lattice.A1.y + j2 * lattice.A2.y;
                const Mat g = DipoleField(x, y, 0.0, K);
                const cplx bloch = std::exp(cplx(0, 1) * (k[0] * x + k[1] * y));
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        lattice_sum[i][j] += g[i][j] * bloch;
            }
        Mat m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = (i == j ? 1.0 : 0.0) - alpha * lattice_sum[i][j];

        for (int lmax : {1, 2}) {
            FillElmTable(elm.data(), lmax);
            CScatterMatrix target(2);
            ComputeSlabInteratomic(lmax, slab, Complex(K.real(), K.imag()), k, lattice, elm.data(),
                                   true, &target);
            const cplx kzIn = reversed ? -kz : kz;
            const Vec qIn = {k[0], k[1], kzIn};
            for (int pi = 0; pi < 2; ++pi) {
                const Vec e = Polarization(qIn, K, pi);
                const Vec p = Solve(m, {alpha * e[0], alpha * e[1], alpha * e[2]});
                for (int reflected = 0; reflected < 2; ++reflected) {
                    const Vec qOut = {k[0], k[1], reflected ? -kzIn : kzIn};
                    for (int po = 0; po < 2; ++po) {
                        const Vec eOut = Polarization(qOut, K, po);
                        // The sheet radiates 2 pi i K^2 / (A kz) (I - k k / K^2) p into
                        // each side.
                        cplx expected = 0.0;
                        for (int i = 0; i < 3; ++i)
                            expected += eOut[i] * p[i];
                        expected *= 2.0 * constants::kPi * cplx(0, 1) * K * K / (lattice.area * kz);
                        cplx actual = C(reflected ? target.Rf[po][pi] : target.Tf[po][pi]);
                        if (!reflected && po == pi) actual -= 1.0;
                        SCOPED_TRACE("theta " + std::to_string(thetaDeg) + " lmax " +
                                     std::to_string(lmax) + (reflected ? " R " : " T ") +
                                     std::to_string(pi) + "->" + std::to_string(po));
                        EXPECT_LT(std::abs(actual - expected), 1e-8 * std::abs(expected) + 1e-14);
                        // Coupling matters here: the uncoupled sheet differs.
                        cplx single = 0.0;
                        for (int i = 0; i < 3; ++i)
                            single += eOut[i] * alpha * e[i];
                        single *= 2.0 * constants::kPi * cplx(0, 1) * K * K / (lattice.area * kz);
                        if (std::abs(expected) > 1e-6) {
                            EXPECT_GT(std::abs(single - expected), 1e-3 * std::abs(expected));
                        }
                    }
                }
            }
        }
    }
}

// Absorbing films absorb between nothing and everything in the interatomic
// mode, with several beams and from both sides; for weak scatterers the
// coupling inside the planes vanishes and the mode agrees with LAYER.
TEST(Interatomic, AbsorbsAndReducesToLayerForWeakScatterers) {
    for (int lmax : {1, 3}) {
        Film f(3.0, 8000.0, lmax);
        f.Plane(3.0, f.Atom(26.0, 3.5));
        f.Plane(2.0, f.Atom(0.002, 0.0003));
        f.sim.lattice.SetRadius(2.5);
        ASSERT_GT(f.sim.lattice.N, 1);
        for (double alpha : {0.3, 14.97, 60.0})
            for (bool back : {false, true}) {
                SCOPED_TRACE("lmax " + std::to_string(lmax) + " alpha " + std::to_string(alpha));
                f.Glancing(alpha, back, 15.0);
                f.Polarization('L');
                f.sim.multipleScattering = kMsInteratomic;
                f.Structure("10*(0)");
                f.Run();
                EXPECT_GT(Absorbance(f.sim), 0.0);
                EXPECT_LT(Absorbance(f.sim), 1.0);
                f.Structure("20*(1)");
                f.Run();
                const std::vector<double> coupled(f.sim.reflected.begin(), f.sim.reflected.end());
                f.sim.multipleScattering = kMsLayer;
                f.Run();
                for (int i = 0; i < f.sim.lattice.N; ++i)
                    EXPECT_NEAR(coupled[i], f.R(i), 1e-4 * f.R(i) + 1e-30) << i;
            }
    }
}

// All atom models scatter through the electric dipole alone, so the results
// do not depend on the cut-off above LMAX 1: the expansions, the outgoing
// coefficients and the lattice blocks of higher l must add nothing.
TEST(MultipoleCutOff, DipoleAtomsScatterAlikeAtEveryLmax) {
    for (int ms : {kMsLayer, kMsInteratomic}) {
        std::vector<std::vector<double>> reference;
        for (int lmax : {1, 2, 5, 7}) {
            Film f(3.0, 8000.0, lmax);
            f.sim.multipleScattering = ms;
            f.sim.lattice.SetRadius(2.5);
            f.Slab(3.0, {{f.Atom(26.0, 3.5), Vec3{0.0, 0.0, 0.0}},
                         {f.Keep(new CMagneticAtom(Complex(-10.0, -30.0), Complex(5.0, -10.0),
                                                   1.5707963267948966, 0.0)),
                          Vec3{1.0, 1.0, 0.5}}});
            f.Structure("5*(0)");
            f.Glancing(15.0, false, 10.0);
            f.Polarization('L');
            f.Run();
            std::vector<double> values(f.sim.reflected.begin(), f.sim.reflected.end());
            values.insert(values.end(), f.sim.transmitted.begin(), f.sim.transmitted.end());
            if (reference.empty()) {
                reference.push_back(values);
                continue;
            }
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], reference[0][i], 1e-9 * reference[0][i] + 1e-25)
                    << "ms " << ms << " lmax " << lmax << " value " << i;
        }
    }
}
