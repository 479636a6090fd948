// Atomic planes and crystals against the Darwin model, single scattering
// into many beams, magnetic scattering and the kinematic limit, each
// computed independently here.
#include "FilmFixture.h"

#include "atoms/TensorAtoms.h"
#include "engine/SlabScattering.h"
#include "setup/Structure.h"

#include <array>

#include <gtest/gtest.h>

#include <string>

using namespace tessarin;

using namespace film;

namespace {

struct PlaneSpec {
    double d;      // slab thickness, Angstrom
    double f1, f2; // factor f1 - i f2
    double z;      // atom position relative to the slab centre, Angstrom
};

// The Darwin model of the film `sequence` (indices into planes), for the
// current light of f, polarization component p (0 pi, 1 sigma).
void Darwin(const Film& f, const std::vector<PlaneSpec>& planes, const std::vector<int>& sequence,
            bool fromBack, int p, cplx* r, cplx* t) {
    const cplx kz = f.Kz();
    const double sinAlpha = f.Kz() / f.K0();
    const cplx P = p == 1 ? 1.0 : 1.0 - 2.0 * sinAlpha * sinAlpha; // cos 2 alpha
    std::vector<double> depth;
    std::vector<cplx> s;
    double front = 0.0;
    for (int i : sequence) {
        const PlaneSpec& plane = planes[i];
        // The stack follows the light: from the back, an atom at +z lies
        // before the centre.
        depth.push_back(front + 0.5 * plane.d + (fromBack ? -plane.z : plane.z));
        s.push_back(PlaneAmplitude(cplx(plane.f1, -plane.f2), f.Area(), kz));
        front += plane.d;
    }
    DarwinSheets(depth, s, P, front, kz, r, t);
}

std::vector<int> Expand(const char* text, int slabs) {
    CVector<int> list;
    EXPECT_TRUE(ExpandStructure(text, slabs, list, {}));
    return std::vector<int>(list.begin(), list.end());
}

} // namespace

TEST(AtomicPlanes, AgreeWithTheDarwinModel) {
    const std::vector<PlaneSpec> planes = {
        {3.0, 26.0, 0.0, 0.0}, {3.0, 26.0, 3.5, 0.4}, {2.0, 8.0, 0.2, -0.3}};
    const char* films[] = {"0", "1", "0,2,1,1,2", "40*(0)", "25*(1,2)", "3*(2,5*(1)),0"};
    // The Bragg angle of the 3 Angstrom crystal is about 14.97 degrees.
    const double angles[] = {0.3, 5.0, 14.95, 14.97, 14.99, 40.0, 89.0};
    for (const char* text : films) {
        Film f;
        for (const PlaneSpec& plane : planes)
            f.Slab(plane.d, {{f.Atom(plane.f1, plane.f2), Vec3{0.0, 0.0, plane.z}}});
        f.Structure(text);
        const std::vector<int> sequence = Expand(text, planes.size());
        for (double alpha : angles)
            for (bool back : {false, true}) {
                f.Glancing(alpha, back, 30.0);
                const auto stack = f.Run();
                for (int p = 0; p < 2; ++p) {
                    cplx r, t;
                    Darwin(f, planes, sequence, back, p, &r, &t);
                    SCOPED_TRACE(std::string(text) + " alpha " + std::to_string(alpha) +
                                 (back ? " back" : " front") + (p == 0 ? " pi" : " sigma"));
                    EXPECT_LT(Rel(C(stack->Rf[p][p]), r), 1e-9);
                    EXPECT_LT(Rel(C(stack->Tf[p][p]), t), 1e-9);
                    EXPECT_LT(std::abs(C(stack->Rf[p][1 - p])), 1e-15);
                }
                // Clear planes conserve flux; absorbing ones take some.
                const double a = Absorbance(f.sim);
                if (std::string(text) == "0" || std::string(text) == "40*(0)") {
                    EXPECT_NEAR(a, 0.0, 1e-13);
                } else {
                    EXPECT_GT(a, 0.0);
                    EXPECT_LT(a, 1.0);
                }
            }
    }
}

// A crystal of N identical planes: the Bragg peak where Bragg's law with
// refraction puts it, narrowing with N, total reflection for a thick clear
// crystal, and the homogeneous film's reflectivity far below the peak.
TEST(AtomicPlanes, CrystalBraggPeakAndHomogeneousLimit) {
    Film f;
    const double d = 3.0;
    f.Plane(d, f.Atom(26.0, 0.0));
    const cplx eps = Dielectric(26.0, 1.0 / (9.0 * d), f.K0());
    const double kd = constants::kPi / (d * f.K0());
    const double braggRefracted = std::asin(std::sqrt(kd * kd + 1.0 - eps.real()));
    const double braggPlain = std::asin(kd);

    // Centre and full width at half maximum of the peak, and its top.
    auto scan = [&](const char* text, double* centre, double* width, double* top) {
        f.Structure(text);
        const double middle = braggRefracted / constants::kDegToRad;
        double best = -1.0;
        std::vector<std::pair<double, double>> curve;
        for (int i = -400; i <= 400; ++i) {
            const double alpha = middle + i * 1e-4;
            f.Glancing(alpha);
            f.Run();
            curve.push_back({alpha, f.R()});
            best = std::max(best, f.R());
        }
        double lo = 90.0, hi = 0.0;
        for (const auto& c : curve)
            if (c.second >= 0.5 * best) lo = std::min(lo, c.first), hi = std::max(hi, c.first);
        *centre = 0.5 * (lo + hi);
        *width = hi - lo;
        *top = best;
    };
    double centreThin, widthThin, topThin, centreThick, widthThick, topThick;
    scan("1000*(0)", &centreThin, &widthThin, &topThin);
    scan("20000*(0)", &centreThick, &widthThick, &topThick);
    const double refracted = braggRefracted / constants::kDegToRad;
    const double plain = braggPlain / constants::kDegToRad;
    EXPECT_NEAR(centreThick, refracted, 0.05 * widthThick);
    EXPECT_GT(std::fabs(centreThick - plain), 0.1 * widthThick);
    EXPECT_GT(topThick, 0.999); // total reflection over the Darwin width
    EXPECT_LT(topThin, topThick);
    EXPECT_GT(widthThin, 1.5 * widthThick);
    EXPECT_NEAR(centreThin, refracted, 0.05 * widthThin);

    // Far below the peak, and well above the critical angle where the
    // planes scatter weakly, they act as the averaged medium, up to the
    // sampling of the medium by planes: with x = kz d, the discrete sum of
    // plane waves exceeds the continuous one by (x / sin x)^2 in intensity.
    f.Hom("H", "40*(0)");
    for (double alpha : {1.0, 2.0, 4.0, 8.0}) {
        f.Glancing(alpha);
        f.Structure("40*(0)");
        f.Run();
        const double crystal = f.R();
        f.Structure("H");
        f.Run();
        const double x = f.Kz() * d;
        const double sampled = f.R() * std::pow(x / std::sin(x), 2);
        EXPECT_NEAR(crystal, sampled, 0.01 * sampled) << alpha;
    }
}

// The kinematic sum of single reflections with consistent phases equals the
// full calculation for weak scatterers: atomic planes, homogeneous layers
// (placed by their thickness like slabs) and rough interfaces alike.
TEST(AtomicPlanes, KinematicAndLayerAgreeForWeakScatterers) {
    Film f;
    f.Plane(3.0, f.Atom(0.05, 0.001));
    f.Plane(2.0, f.Atom(0.01, 0.0));
    f.Hom("A", "10*(0)");
    f.Hom("B", "10*(1)");
    f.Interface("I", "0", "1", 10.0, 5, 2.0);
    for (const char* text : {"30*(0,1)", "5*(A,B)", "A,I,B,A", "A,0,0,B,1"})
        for (double alpha : {0.5, 1.7, 18.0, 18.1, 40.0})
            for (char pol : {'S', 'P'}) {
                f.Structure(text);
                f.Glancing(alpha);
                f.Polarization(pol);
                f.sim.multipleScattering = kMsLayer;
                f.Run();
                const double layer = f.R();
                f.sim.multipleScattering = kMsKinematic;
                f.Run();
                EXPECT_NEAR(f.R(), layer, 1e-2 * layer) << text << " " << alpha << pol;
            }
}

namespace {

// e_theta and e_phi of the direction q (complex z) for wave number K.
void Basis(const cplx q[3], double K, cplx eTheta[3], cplx ePhi[3]) {
    const double inPlane = std::hypot(q[0].real(), q[1].real());
    const double c = inPlane > 1e-10 ? q[0].real() / inPlane : 1.0;
    const double s = inPlane > 1e-10 ? q[1].real() / inPlane : 0.0;
    const cplx cosTheta = q[2] / K, sinTheta = inPlane / K;
    eTheta[0] = cosTheta * c;
    eTheta[1] = cosTheta * s;
    eTheta[2] = -sinTheta;
    ePhi[0] = -s;
    ePhi[1] = c;
    ePhi[2] = 0.0;
}

} // namespace

// One slab scattering once into many beams, propagating and evanescent,
// against -2 pi i r_e (e_out . T . e_in) / (A kz+_out) sum_j exp(i (q - q').r_j).
TEST(SlabScattering, SingleScatteringIntoEveryBeam) {
    CReciprocalLattice lattice;
    lattice.SetLattice({4.0, 0.0}, {1.0, 5.0}, 5.0);
    for (auto hk :
         std::vector<std::pair<int, int>>{{1, 0}, {-1, 0}, {0, 1}, {1, 1}, {-2, 1}, {4, 0}})
        lattice.AddBeam(hk.first, hk.second);
    const double K = 4.05;
    CScatteringFactorAtom scalar(Complex(20.0, -3.0));
    std::vector<std::pair<CMagneticAtom, Vec3>> magnetic;
    CSlab slab;
    slab.thickness = 2.0;
    AddAtomToSlab(slab, &scalar, Vec3{0.3, 0.2, 0.1});
    // Magnetisation along z, x, y and two oblique directions.
    const double angles[][2] = {{0.0, 0.0},
                                {1.5707963267948966, 0.0},
                                {1.5707963267948966, 1.5707963267948966},
                                {0.7, 0.0},
                                {0.7, 1.2}};
    std::vector<std::unique_ptr<CMagneticAtom>> magnets;
    for (const auto& a : angles)
        magnets.emplace_back(new CMagneticAtom(Complex(5.0, -1.0), Complex(2.0, 0.5), a[0], a[1]));
    std::vector<Vec3> positions = {{0.3, 0.2, 0.1},  {2.1, 3.3, -0.4}, {1.0, 1.0, 0.3},
                                   {-1.0, 2.0, 0.0}, {0.5, -0.5, 0.2}, {1.7, 0.4, -0.2}};
    for (int i = 0; i < 5; ++i)
        AddAtomToSlab(slab, magnets[i].get(), positions[i + 1]);

    // Tensors of the atoms in Cartesian axes.
    std::vector<std::array<std::array<cplx, 3>, 3>> tensors;
    {
        std::array<std::array<cplx, 3>, 3> t{};
        for (int i = 0; i < 3; ++i)
            t[i][i] = cplx(20.0, -3.0);
        tensors.push_back(t);
        for (int a = 0; a < 5; ++a) {
            Complex m[3][3];
            MagneticTensor(Complex(5.0, -1.0), Complex(2.0, 0.5), angles[a][0], angles[a][1], m);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    t[i][j] = C(m[i][j]);
            tensors.push_back(t);
        }
    }

    for (double thetaDeg : {35.0, 150.0}) {
        const double theta = thetaDeg * constants::kDegToRad, phi = 0.4;
        const double k[3] = {K * std::sin(theta) * std::cos(phi),
                             K * std::sin(theta) * std::sin(phi), K * std::cos(theta)};
        CScatterMatrix target(2 * lattice.N);
        ComputeSlabIndependent(1, slab, 1.0, Complex(K), k, lattice, true, &target);
        const bool reversed = k[2] < 0.0;
        int evanescent = 0;
        for (int g = 0; g < lattice.N; ++g)
            for (int gp = 0; gp < lattice.N; ++gp)
                for (int din = 0; din < 2; ++din)
                    for (int dout = 0; dout < 2; ++dout) {
                        auto wave = [&](int b, int dir, cplx q[3], cplx* kzPlus) {
                            q[0] = k[0] + lattice.g[b].re;
                            q[1] = k[1] + lattice.g[b].im;
                            *kzPlus = RootUpper(K * K - q[0] * q[0] - q[1] * q[1]);
                            const cplx kz = reversed ? -*kzPlus : *kzPlus;
                            q[2] = dir == 0 ? kz : -kz;
                        };
                        cplx q[3], qp[3], kzIn, kzOut;
                        wave(g, din, q, &kzIn);
                        wave(gp, dout, qp, &kzOut);
                        if (kzOut.imag() > 0.0) ++evanescent;
                        cplx eIn[2][3], eOut[2][3];
                        Basis(q, K, eIn[0], eIn[1]);
                        Basis(qp, K, eOut[0], eOut[1]);
                        ComplexMatrix m = din == 0 ? (dout == 0 ? target.Tf : target.Rf)
                                                   : (dout == 1 ? target.Tb : target.Rb);
                        for (int po = 0; po < 2; ++po)
                            for (int pi = 0; pi < 2; ++pi) {
                                cplx expected = 0.0;
                                for (int a = 0; a < slab.atoms.size(); ++a) {
                                    cplx eTe = 0.0;
                                    for (int i = 0; i < 3; ++i)
                                        for (int j = 0; j < 3; ++j)
                                            eTe += eOut[po][i] * tensors[a][i][j] * eIn[pi][j];
                                    const Vec3& r = slab.positions[a];
                                    const cplx phase = std::exp(
                                        cplx(0, 1) * ((q[0] - qp[0]) * r.x + (q[1] - qp[1]) * r.y +
                                                      (q[2] - qp[2]) * r.z));
                                    expected += PlaneAmplitude(eTe, lattice.area, kzOut) * phase;
                                }
                                cplx actual = C(m[2 * gp + po][2 * g + pi]);
                                if (din == dout && g == gp && po == pi) actual -= 1.0;
                                SCOPED_TRACE("theta " + std::to_string(thetaDeg) + " beams " +
                                             std::to_string(g) + "->" + std::to_string(gp) +
                                             " dirs " + std::to_string(din) + std::to_string(dout) +
                                             " pol " + std::to_string(pi) + "->" +
                                             std::to_string(po));
                                EXPECT_LT(std::abs(actual - expected),
                                          1e-10 *
                                              std::abs(PlaneAmplitude(20.0, lattice.area, kzOut)));
                            }
                    }
        EXPECT_GT(evanescent, 0);
    }
}

// Circular dichroism of a magnetic film: left and right circular light are
// reflected differently when the magnetisation lies in the scattering plane
// (xz at phi = 0) and reversing it swaps the two; a magnetisation normal to
// the plane (along y) gives none.
TEST(MagneticFilm, CircularDichroismFollowsTheMagnetisation) {
    auto reflect = [](double thetaM, double phiM, char pol, bool back) {
        Film f;
        f.Plane(3.0,
                f.Keep(new CMagneticAtom(Complex(20.0, -4.0), Complex(3.0, -1.0), thetaM, phiM)));
        f.Plane(2.0, f.Atom(8.0, 0.2));
        f.Structure("20*(0,1)");
        f.Glancing(18.0, back);
        f.Polarization(pol);
        f.Run();
        EXPECT_GT(Absorbance(f.sim), 0.0);
        EXPECT_LT(Absorbance(f.sim), 1.0);
        return f.R();
    };
    const double half = 0.5 * constants::kPi;
    struct Direction {
        double theta, phi;
        bool inPlane;
    };
    const Direction directions[] = {
        {half, 0.0, true}, {0.0, 0.0, true}, {0.7, 0.0, true}, {half, half, false}};
    for (bool back : {false, true})
        for (const Direction& m : directions) {
            const double left = reflect(m.theta, m.phi, 'L', back);
            const double right = reflect(m.theta, m.phi, 'R', back);
            // m reversed: theta -> pi - theta, phi -> phi + pi
            const double leftReversed =
                reflect(constants::kPi - m.theta, m.phi + constants::kPi, 'L', back);
            const double rightReversed =
                reflect(constants::kPi - m.theta, m.phi + constants::kPi, 'R', back);
            SCOPED_TRACE("m theta " + std::to_string(m.theta) + " phi " + std::to_string(m.phi));
            if (m.inPlane) {
                EXPECT_GT(std::fabs(left - right), 1e-3 * (left + right));
            } else {
                EXPECT_NEAR(left, right, 1e-12 * (left + right));
            }
            if (m.inPlane) {
                EXPECT_NEAR(leftReversed, right, 1e-10 * (left + right));
                EXPECT_NEAR(rightReversed, left, 1e-10 * (left + right));
            } else { // (reversal changes both alike: the transverse Kerr effect)
                EXPECT_NEAR(leftReversed, rightReversed, 1e-12 * (left + right));
            }
        }
}

// Two identical atoms half a cell apart along A1 in every slab cancel every
// beam with odd H, in every mode that builds films.
TEST(SeveralBeams, SymmetryCancelsForbiddenBeams) {
    for (int ms : {kMsKinematic, kMsNone, kMsLayer}) {
        Film f(4.0, 8000.0);
        f.sim.lattice.SetRadius(3.5);
        ASSERT_GT(f.sim.lattice.N, 5);
        CAtom* atom = f.Atom(26.0, 3.5);
        f.Slab(3.0, {{atom, Vec3{0.0, 0.0, 0.0}}, {atom, Vec3{2.0, 0.0, 0.0}}});
        CAtom* other = f.Atom(8.0, 0.1);
        f.Slab(2.0, {{other, Vec3{1.0, 1.0, 0.3}}, {other, Vec3{3.0, 1.0, 0.3}}});
        f.Structure("10*(0,1),0");
        f.sim.multipleScattering = ms;
        f.Glancing(30.0, false, 10.0);
        f.Polarization('L');
        f.Run();
        int allowed = 0;
        for (int i = 0; i < f.sim.lattice.N; ++i) {
            if (f.sim.lattice.H[i] % 2 != 0) {
                EXPECT_LT(f.R(i), 1e-28) << i;
                EXPECT_LT(f.T(i), 1e-28) << i;
            } else if (i > 0 && f.R(i) > 1e-12) {
                ++allowed;
            }
        }
        EXPECT_GT(allowed, 0);
    }
}
