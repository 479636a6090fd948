// The incident light: amplitudes and filter weights, wave vector, Bragg
// incidence and the scattering-plane polarization.
#include "setup/CLight.h"
#include "setup/CReciprocalLattice.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessarin;

namespace {

// Tests CLight. It checks the complex pi and sigma amplitudes and filter weights chosen by
// polarization letters, and the wave number and direction set from energy and angles. It checks
// SetBraggIncidence, which turns the light so that a chosen reflection is met, and
// ApplyScatteringPlane, which re-expresses amplitudes and weights for a given beam offset. The
// Bragg and plane tests rebuild the incident and outgoing wave vectors with the local V helpers.
// They check the stored values against the Ewald-sphere condition and the scattering-plane
// vectors. c is the 1/√2 component of the circular states.
const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180.0;
const double c = std::sqrt(0.5);

// Both parts are checked to 1e-15. The label and the letter are printed, so a failing entry in the
// table loops can be identified.
void ExpectComplex(Complex got, Complex want, const char* what, char letter) {
    EXPECT_NEAR(got.re, want.re, 1e-15) << what << " " << letter;
    EXPECT_NEAR(got.im, want.im, 1e-15) << what << " " << letter;
}

TEST(Light, AmplitudesAndFilterWeightsByLetter) {
    struct Case {
        char letter;
        Complex pi, sigma;
    };
    // Upper and lower case give the same state. S is pure sigma and P is pure pi, while L and R
    // put weight c on both parts, with the sigma part carrying +i c or -i c.
    const Case polarizations[] = {{'S', 0.0, 1.0},          {'s', 0.0, 1.0},
                                  {'P', 1.0, 0.0},          {'p', 1.0, 0.0},
                                  {'L', c, Complex(0, c)},  {'l', c, Complex(0, c)},
                                  {'R', c, Complex(0, -c)}, {'r', c, Complex(0, -c)}};
    for (const Case& p : polarizations) {
        CLight light;
        light.SetPolarization(p.letter);
        ExpectComplex(light.amplitudePi, p.pi, "amplitude pi", p.letter);
        ExpectComplex(light.amplitudeSigma, p.sigma, "amplitude sigma", p.letter);
    }
    // N means no filter and weights both components by 1. The other letters use the same pairs as
    // the amplitudes.
    const Case filters[] = {{'N', 1.0, 1.0}, {'n', 1.0, 1.0},         {'S', 0.0, 1.0},
                            {'P', 1.0, 0.0}, {'L', c, Complex(0, c)}, {'R', c, Complex(0, -c)}};
    for (const Case& f : filters) {
        CLight light;
        light.SetFilter(f.letter);
        ExpectComplex(light.filterPi, f.pi, "filter pi", f.letter);
        ExpectComplex(light.filterSigma, f.sigma, "filter sigma", f.letter);
    }
}

TEST(Light, UnknownLettersAreRefusedAndChangeNothing) {
    CLight light;
    EXPECT_ERROR(light.SetPolarization('x'), "^Error: Polarization unknown$");
    EXPECT_ERROR(light.SetFilter('Q'), "^Error: Polarization filter unknown$");
    // The defaults S and N survive the refused calls, so a bad letter leaves the previous state.
    EXPECT_EQ(light.polarization, 'S');
    EXPECT_EQ(light.filter, 'N');
}

TEST(Light, EnergyAndDirection) {
    CLight light;
    // k0 = 2π E / 12398.326. This energy therefore gives exactly 2π, and 1000 gives 2π / 12.398326
    // ≈ 0.50678.
    light.SetEnergy(12398.326);
    EXPECT_DOUBLE_EQ(light.k0, 2 * kPi);
    light.SetEnergy(1000);
    EXPECT_NEAR(light.k0, 0.5067769073969814, 1e-15);
    // Angles are in degrees, and k = k0 (sinθ cosφ, sinθ sinφ, cosθ). With θ = 30 and φ = 60: x =
    // k0·0.5·0.5, y = k0·0.5·√0.75 and z = k0·√0.75.
    light.SetThetaPhi(30, 60);
    const double k0 = light.k0;
    EXPECT_NEAR(light.k[0], k0 * 0.5 * 0.5, 1e-15);
    EXPECT_NEAR(light.k[1], k0 * 0.5 * std::sqrt(0.75), 1e-15);
    EXPECT_NEAR(light.k[2], k0 * std::sqrt(0.75), 1e-15);
}

// A local 3-vector with only the algebra the geometry checks need, independent of the library's
// vector types.
struct V {
    double x, y, z;
};
V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator*(double s, V a) {
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(V a) {
    return std::sqrt(Dot(a, a));
}
V Unit(V a) {
    return (1.0 / Length(a)) * a;
}

// The unit vectors e_theta, e_phi of a direction.
void Basis(V k, V& eTheta, V& ePhi) {
    // θ comes from the cosine of the polar angle and φ from atan2, so the vector need not be
    // normalized. With no in-plane part, atan2(0, 0) gives φ = 0.
    const double theta = std::acos(k.z / Length(k)), phi = std::atan2(k.y, k.x);
    eTheta = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
    ePhi = {-std::sin(phi), std::cos(phi), 0.0};
}

// Fails the calling test if SetLattice refuses the cell, then builds the beam set within the
// radius.
CReciprocalLattice Lattice(Vec2 a1, Vec2 a2, double a3z, double radius) {
    CReciprocalLattice lattice;
    EXPECT_TRUE(lattice.SetLattice(a1, a2, a3z));
    lattice.SetRadius(radius);
    return lattice;
}

// Every accepted incidence puts k + G on the sphere |k + G| = k0, with k
// travelling towards -z and k + G towards +z; G = H b1 + K b2 + L b3.
TEST(BraggIncidence, DiffractedWaveLeavesOnTheEwaldSphere) {
    struct Case {
        const char* name;
        Vec2 a1, a2;
        double a3z;
        double energy;
        int h, k;
        double l;
    };
    const Case cases[] = {
        {"specular (0 0 1)", {3, 0}, {0, 3}, 4.0, 8000, 0, 0, 1},
        {"specular (0 0 3)", {3, 0}, {0, 3}, 4.0, 8000, 0, 0, 3},
        {"square (1 0 2)", {3, 0}, {0, 3}, 4.0, 8000, 1, 0, 2},
        {"square (1 -1 1)", {3, 0}, {0, 3}, 4.0, 8000, 1, -1, 1},
        {"hexagonal (1 1 3)", {2.5, 0}, {1.25, 2.1650635}, 6.0, 9000, 1, 1, 3},
        {"oblique (-1 2 2)", {3.1, 0.2}, {0.9, 2.7}, 5.0, 12000, -1, 2, 2},
    };
    for (const Case& c : cases) {
        CReciprocalLattice lattice = Lattice(c.a1, c.a2, c.a3z, 4.0);
        // SetBraggIncidence accepts a reflection only if it is in the beam set. AddBeam is used
        // only when radius 4.0 left it out, and the beam's index is what an accepted call must
        // return.
        if (lattice.FindBeam(c.h, c.k) < 0) lattice.AddBeam(c.h, c.k);
        const int beam = lattice.FindBeam(c.h, c.k);
        // G's in-plane part is h b1 + k b2 and its z part is 2π l / a3z. For example, the specular
        // (0 0 1) case gives 2π·1/4 ≈ 1.571.
        const V G{c.h * lattice.B1.x + c.k * lattice.B2.x, c.h * lattice.B1.y + c.k * lattice.B2.y,
                  2 * kPi * c.l / c.a3z};
        int accepted = 0;
        // There are 24 azimuths, from 0 to 345 in steps of 15. Some may not reach the reflection;
        // those must return -1 and leave theta and phi at the 12 and 34 set before the call.
        for (double psi = 0; psi < 360; psi += 15) {
            CLight light;
            light.SetEnergy(c.energy);
            light.SetThetaPhi(12, 34);
            const int result = SetBraggIncidence(light, lattice, c.h, c.k, c.l, psi);
            if (result < 0) {
                EXPECT_EQ(result, -1) << c.name;
                EXPECT_EQ(light.theta, 12.0) << c.name << " psi " << psi;
                EXPECT_EQ(light.phi, 34.0) << c.name << " psi " << psi;
                continue;
            }
            ++accepted;
            EXPECT_EQ(result, beam) << c.name;
            const V k{light.k[0], light.k[1], light.k[2]};
            const V out = k + G;
            EXPECT_NEAR(Length(k), light.k0, 1e-12) << c.name << " psi " << psi;
            // k + G is compared relative to k0 (1e-9·k0), which is looser than the 1e-12 used for
            // k itself.
            EXPECT_NEAR(Length(out), light.k0, 1e-9 * light.k0) << c.name << " psi " << psi;
            EXPECT_LE(k.z, 1e-12) << c.name << " psi " << psi;
            EXPECT_GE(out.z, -1e-12) << c.name << " psi " << psi;
            // Theta at or beyond 90 degrees agrees with k.z ≤ 0, the incident wave travelling
            // towards -z.
            EXPECT_GE(light.theta, 90.0) << c.name;
        }
        // Each reflection chosen here must be reachable from at least one azimuth. A case that is
        // always refused therefore fails, instead of passing with no checks run.
        EXPECT_GT(accepted, 0) << c.name << ": no azimuth reaches the reflection";
    }
}

TEST(BraggIncidence, UnreachableReflectionsChangeNothing) {
    // a = 3 gives |b1| = |b2| = 2π/3 ≈ 2.09. So radius 2.2 holds (±1, 0) and (0, ±1), but not (2,
    // 0) at about 4.19.
    CReciprocalLattice lattice = Lattice({3, 0}, {0, 3}, 4.0, 2.2);
    struct Case {
        const char* name;
        double energy;
        int h, k;
        double l;
    };
    // In the second case, energy 1000 gives k0 ≈ 0.507. G for l = 1 is 2π/4 ≈ 1.571, which is more
    // than 2 k0 ≈ 1.01.
    const Case cases[] = {
        {"beam not in the set", 8000, 2, 0, 1},
        {"|G| > 2 k0", 1000, 0, 0, 1},
        {"G in the surface plane", 8000, 1, 0, 0},
        {"G.z < 0: k + G cannot leave towards +z", 8000, 1, 0, -2},
        {"G in the surface plane, oblique", 8000, 1, 1, 0},
    };
    for (const Case& c : cases) {
        CLight light;
        light.SetEnergy(c.energy);
        light.SetThetaPhi(12, 34);
        // Every case uses psi 0. Each must return -1 and leave the direction untouched.
        EXPECT_EQ(SetBraggIncidence(light, lattice, c.h, c.k, c.l, 0.0), -1) << c.name;
        EXPECT_EQ(light.theta, 12.0) << c.name;
        EXPECT_EQ(light.phi, 34.0) << c.name;
    }
}

TEST(BraggIncidence, DefaultLattice) {
    CReciprocalLattice lattice;
    lattice.AddBeam(0, 0);
    CLight light;
    EXPECT_EQ(SetBraggIncidence(light, lattice, 0, 0, 1, 0), -1); // 2 pi > 2 k0 = 2
    light.SetEnergy(8000);                                        // k0 = 4.05 > pi
    EXPECT_EQ(SetBraggIncidence(light, lattice, 0, 0, 1, 0), 0);
    EXPECT_GT(light.theta, 90.0);
    // With l = 0 the (0, 0) beam gives G = 0, and the call raises an error instead of returning
    // -1.
    EXPECT_ERROR(SetBraggIncidence(light, lattice, 0, 0, 0, 0),
                 "Error: Cannot find scattering plane for plane normal 0.000000 0.000000 0.000000");
}

// The field vector pi e_theta + sigma e_phi of the amplitudes, and of the
// filter weights on the outgoing basis, against the scattering plane built
// here from k and the reflected wave vector of the beam.
TEST(ScatteringPlane, StatesLieAlongThePlaneVectors) {
    struct Geometry {
        const char* name;
        double theta, phi;
        Complex g;
    };
    const Geometry geometries[] = {
        {"specular", 30, 20, Complex(0, 0)},
        {"towards -z", 150, 200, Complex(0, 0)},
        {"side beam", 40, 10, Complex(-1.1, 0.7)},
        {"evanescent beam", 60, 0, Complex(9.0, 0.0)},
    };
    // The four geometries are: specular return, incidence from the other side, an in-plane beam
    // offset g (re as x, im as y), and an offset large enough that the outgoing wave has no real z
    // part.
    for (const Geometry& geo : geometries) {
        for (char letter : {'S', 'P', 'L', 'R', 'p'}) {
            CLight light;
            light.SetEnergy(8000);
            light.SetThetaPhi(geo.theta, geo.phi);
            light.SetPolarization(letter);
            light.SetFilter(letter);
            light.ApplyScatteringPlane(geo.g);

            const V k{light.k[0], light.k[1], light.k[2]};
            const double kx = k.x + geo.g.re, ky = k.y + geo.g.im;
            const double t = light.k0 * light.k0 - kx * kx - ky * ky;
            // The outgoing wave keeps k's in-plane part plus g, and takes its z part from k0²
            // minus the in-plane square, on the opposite side to k.z. An evanescent beam (t ≤ 0)
            // gets kz = 0. For example, g = 9 at θ = 60 gives an in-plane length of about 3.5 + 9,
            // against k0 ≈ 4.05.
            const double kz = (t > 0 ? std::sqrt(t) : 0.0) * (k.z < 0 ? 1.0 : -1.0);
            const V kOut{kx, ky, kz};
            // n is the normal of the plane through k and kOut. pIn and pOut lie in that plane,
            // each perpendicular to its own wave vector.
            const V n = Unit(Cross(k, kOut));
            const V pIn = Unit(Cross(k, n)), pOut = Unit(Cross(kOut, n));

            V eTheta, ePhi;
            // The stored pi and sigma are turned back into field vectors on the spherical basis of
            // k. The filter weights are turned back on the basis of kOut.
            Basis(k, eTheta, ePhi);
            const V re = light.amplitudePi.re * eTheta + light.amplitudeSigma.re * ePhi;
            const V im = light.amplitudePi.im * eTheta + light.amplitudeSigma.im * ePhi;
            Basis(kOut, eTheta, ePhi);
            const V wre = light.filterPi.re * eTheta + light.filterSigma.re * ePhi;
            const V wim = light.filterPi.im * eTheta + light.filterSigma.im * ePhi;

            V wantRe, wantIm, wantWre, wantWim;
            const V zero{0, 0, 0};
            // S must lie along n. P must lie along pIn, or along pOut for the filter. L and R add
            // ±i c times that in-plane vector to c n.
            switch (letter) {
            case 'S':
                wantRe = n, wantIm = zero, wantWre = n, wantWim = zero;
                break;
            case 'P':
            case 'p':
                wantRe = pIn, wantIm = zero, wantWre = pOut, wantWim = zero;
                break;
            case 'L':
                wantRe = c * n, wantIm = c * pIn, wantWre = c * n, wantWim = c * pOut;
                break;
            default: // 'R'
                wantRe = c * n, wantIm = -c * pIn, wantWre = c * n, wantWim = -c * pOut;
            }
            const V got[4] = {re, im, wre, wim}, want[4] = {wantRe, wantIm, wantWre, wantWim};
            const char* what[4] = {"amplitude, real", "amplitude, imaginary", "filter, real",
                                   "filter, imaginary"};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << geo.name << " " << letter << what[i];
                EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << geo.name << " " << letter << what[i];
                EXPECT_NEAR(got[i].z, want[i].z, 1e-12) << geo.name << " " << letter << what[i];
            }
        }
    }
}

TEST(ScatteringPlane, NoPlaneAtNormalIncidenceKeepsTheUpdateValues) {
    for (char letter : {'S', 'P', 'L', 'R'}) {
        CLight light;
        light.SetEnergy(8000);
        light.SetPolarization(letter);
        light.SetFilter(letter);
        // The copy is taken before ApplyScatteringPlane with g = 0, and all four values must equal
        // it exactly afterwards.
        CLight plain = light;
        light.ApplyScatteringPlane(Complex(0, 0));
        EXPECT_EQ(light.amplitudePi, plain.amplitudePi) << letter;
        EXPECT_EQ(light.amplitudeSigma, plain.amplitudeSigma) << letter;
        EXPECT_EQ(light.filterPi, plain.filterPi) << letter;
        EXPECT_EQ(light.filterSigma, plain.filterSigma) << letter;
    }
}

TEST(ScatteringPlane, NoFilterKeepsUnitWeights) {
    CLight light;
    light.SetEnergy(8000);
    light.SetThetaPhi(30, 20);
    // With filter N the weights must stay exactly 1, compared without tolerance, even after a
    // plane is applied.
    light.ApplyScatteringPlane(Complex(0.5, 0.5));
    EXPECT_EQ(light.filterPi, Complex(1.0));
    EXPECT_EQ(light.filterSigma, Complex(1.0));
}

} // namespace
