// Physics of the atom models checked against independent relations: the
// dipole t-matrix against the forward scattering amplitude, and the magnetic
// tensor against its symmetry under rotations and time reversal.
#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessarin;

namespace {

constexpr double kElectronRadius = 2.8179403267e-5; // Angstrom

// |got - want| <= tolerance |want|, or <= tolerance when want is 0.
void ExpectNear(Complex got, Complex want, double relative = 1e-12) {
    const double scale = want == Complex() ? 1.0 : Modulus(want);
    EXPECT_LE(Modulus(got - want), relative * scale)
        << "got (" << got.re << ", " << got.im << ") want (" << want.re << ", " << want.im << ")";
}

using Matrix3 = Complex[3][3];

void Multiply(const Matrix3 a, const Matrix3 b, Matrix3 out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = Complex();
            for (int k = 0; k < 3; ++k)
                out[i][j] += a[i][k] * b[k][j];
        }
}

// Rotation by angle (rad) about the unit axis u (Rodrigues).
void Rotation(const double u[3], double angle, Matrix3 r) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double k[3][3] = {{0, -u[2], u[1]}, {u[2], 0, -u[0]}, {-u[1], u[0], 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double kk = 0;
            for (int l = 0; l < 3; ++l)
                kk += k[i][l] * k[l][j];
            r[i][j] = Complex((i == j ? 1.0 : 0.0) + s * k[i][j] + (1 - c) * kk);
        }
}

void Direction(double theta, double phi, double m[3]) {
    m[0] = std::sin(theta) * std::cos(phi);
    m[1] = std::sin(theta) * std::sin(phi);
    m[2] = std::cos(theta);
}

void AnglesOf(const double m[3], double* theta, double* phi) {
    *theta = std::acos(std::max(-1.0, std::min(1.0, m[2])));
    *phi = std::atan2(m[1], m[0]);
}

// Dipole amplitudes (l = 1) of a beam, for both polarization states.
CMultipoleAmplitudes Beam() {
    CMultipoleAmplitudes a(1);
    a.E[1] = {{Complex(0.3, -0.1), Complex(0.7, 0.2)}};
    a.E[2] = {{Complex(-0.5, 0.4), Complex(0.1, 0.0)}};
    a.E[3] = {{Complex(0.2, 0.9), Complex(-0.6, 0.3)}};
    return a;
}

// The same beam turned by the rotation whose dipole-basis form is rb.
CMultipoleAmplitudes Turned(const CMultipoleAmplitudes& a, const Matrix3 rb) {
    CMultipoleAmplitudes out(1);
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < 2; ++p)
            for (int j = 0; j < 3; ++j)
                out.E[1 + i].v[p] += rb[i][j] * a.E[1 + j].v[p];
    return out;
}

} // namespace

// A scatterer of forward amplitude F = -r_e f (Angstrom) has the electric
// polarizability alpha = F / k^2, and its electric-dipole Mie coefficient is
// a_1 = -(2i/3) k^3 alpha; the t-matrix in the convention t = (S - 1) / 2 is
// -a_1.  The forward amplitude back from t is F = -(3i / (2k)) t.
TEST(DipoleTMatrix, MatchesTheForwardScatteringAmplitude) {
    const struct {
        double k;
        Complex f;
    } cases[] = {{1.0, Complex(10, -2)}, {3.55, Complex(26, -0.5)}, {0.4, Complex(-3, -12)}};
    for (const auto& c : cases) {
        CScatteringFactorAtom atom(c.f);
        atom.Prepare(1, Complex(c.k), 1.0);
        const Complex F = -kElectronRadius * c.f;
        const Complex alpha = F / (c.k * c.k);
        const Complex a1 = Complex(0, -2.0 / 3.0) * std::pow(c.k, 3) * alpha;
        ExpectNear(atom.TE[1], -a1);
        ExpectNear(Complex(0, -1.5 / c.k) * atom.TE[1], F);
        // Absorption (f2 > 0, a negative imaginary factor) makes the
        // scatterer lossy: |S| = |1 + 2t| < 1.
        EXPECT_LT(Modulus(Complex(1) + 2.0 * atom.TE[1]), 1.0);
    }
}

// Cartesian magnetic tensor T = F0 I + F1 [m]_x built in the test from the
// Levi-Civita symbol: charge part symmetric, magnetic part antisymmetric,
// and reversing m transposes T (reciprocity).
TEST(MagneticTensor, SymmetryAndTimeReversal) {
    const Complex F0(12, -3), F1(0.8, -0.4);
    const double theta = 1.1, phi = -0.7;
    double m[3];
    Direction(theta, phi, m);
    Matrix3 t, reversed;
    MagneticTensor(F0, F1, theta, phi, t);
    MagneticTensor(F0, F1, M_PI - theta, phi + M_PI, reversed);
    auto epsilon = [](int i, int j, int k) { return (i - j) * (j - k) * (k - i) / 2; };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Complex want = i == j ? F0 : Complex();
            for (int k = 0; k < 3; ++k)
                want += F1 * (epsilon(i, j, k) * m[k]);
            ExpectNear(t[i][j], want, 1e-14);
            const Complex symmetric = (t[i][j] + t[j][i]) / 2.0;
            const Complex antisymmetric = (t[i][j] - t[j][i]) / 2.0;
            ExpectNear(symmetric, i == j ? F0 : Complex(), 1e-14);
            if (i != j) ExpectNear(antisymmetric, t[i][j], 1e-14);
            ExpectNear(reversed[i][j], t[j][i], 1e-14);
        }
}

// Turning the magnetisation and the incoming beam together by a rotation R
// turns the scattered amplitudes by R as well, for every magnetic model.
TEST(MagneticModels, TurningBeamAndMagnetisationTogetherChangesNothing) {
    const Complex F0(9, -2), F1(0.6, -0.25), k(3.2, 0);
    const double theta = 1.0, phi = 0.35;
    const double scale = 1.5;
    // The file model with the factors of F0 and F1: F1 = scale (p2 + i p3).
    CFactorCache cache;
    CFactorData record;
    record.key = MakeText("matfactormag0");
    record.primary.nValues = record.secondary.nValues = 2;
    for (double e : {1000.0, 20000.0}) {
        CFactorPoint charge, magnetic;
        charge.energy = magnetic.energy = e;
        charge.values[0] = F0.re;
        charge.values[1] = -F0.im;
        magnetic.values[0] = F1.re / scale;
        magnetic.values[1] = F1.im / scale;
        record.primary.points.push_back(charge);
        record.secondary.points.push_back(magnetic);
    }
    cache.push_back(record);

    const double axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0.48, -0.6, 0.64}};
    for (const auto& axis : axes)
        for (double angle : {0.9, -2.3}) {
            Matrix3 r, rt, rb, rbInverse;
            Rotation(axis, angle, r);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    rt[i][j] = r[j][i];
            DipoleBasisTensor(r, Complex(1), rb);
            DipoleBasisTensor(rt, Complex(1), rbInverse);
            Matrix3 identity;
            Multiply(rb, rbInverse, identity);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    ExpectNear(identity[i][j] - Complex(i == j ? 1.0 : 0.0), Complex(), 1e-14);

            double m[3], turned[3] = {0, 0, 0};
            Direction(theta, phi, m);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    turned[i] += r[i][j].re * m[j];
            double theta2, phi2;
            AnglesOf(turned, &theta2, &phi2);

            CMagneticAtom fixed(F0, F1, theta, phi), fixedTurned(F0, F1, theta2, phi2);
            CMagneticFileAtom file(&cache, "matfactormag0", theta, phi, scale);
            CMagneticFileAtom fileTurned(&cache, "matfactormag0", theta2, phi2, scale);
            CAtom* models[][2] = {{&fixed, &fixedTurned}, {&file, &fileTurned}};
            for (auto& pair : models) {
                pair[0]->Prepare(1, k, 1.0);
                pair[1]->Prepare(1, k, 1.0);
                const CMultipoleAmplitudes in = Beam();
                CMultipoleAmplitudes out(1), outTurned(1);
                pair[0]->ScatterMultipoles(out, in);
                pair[1]->ScatterMultipoles(outTurned, Turned(in, rb));
                const CMultipoleAmplitudes expected = Turned(out, rb);
                for (int i = 1; i < 4; ++i)
                    for (int p = 0; p < 2; ++p)
                        ExpectNear(outTurned.E[i].v[p], expected.E[i].v[p], 1e-10);
            }
        }
}

// The file model with tabulated factors scatters exactly as the magnetic
// model with the same charge and magnetic factors.
TEST(MagneticModels, FileModelEqualsFixedModel) {
    const double scale = 0.5;
    CFactorCache cache;
    CFactorData record;
    record.key = MakeText("m");
    record.primary.nValues = record.secondary.nValues = 2;
    const double rows[][5] = {{7000, 20, 1, 0.2, 0.1}, {7200, 18, 4, -0.6, 0.8}};
    for (const auto& row : rows) {
        CFactorPoint charge, magnetic;
        charge.energy = magnetic.energy = row[0];
        charge.values[0] = row[1];
        charge.values[1] = row[2];
        magnetic.values[0] = row[3];
        magnetic.values[1] = row[4];
        record.primary.points.push_back(charge);
        record.secondary.points.push_back(magnetic);
    }
    cache.push_back(record);
    const double energy = 7150; // three quarters of the way
    const Complex k(2 * M_PI * energy / 12398.326);
    const Complex F0(20 - 0.75 * 2, -(1 + 0.75 * 3));
    const Complex F1 = scale * Complex(0.2 - 0.75 * 0.8, 0.1 + 0.75 * 0.7);
    CMagneticFileAtom file(&cache, "m", 0.8, 2.1, scale);
    CMagneticAtom fixed(F0, F1, 0.8, 2.1);
    file.Prepare(1, k, 1.0);
    fixed.Prepare(1, k, 1.0);
    const CMultipoleAmplitudes in = Beam();
    CMultipoleAmplitudes a(1), b(1);
    file.ScatterMultipoles(a, in);
    fixed.ScatterMultipoles(b, in);
    for (int i = 1; i < 4; ++i)
        for (int p = 0; p < 2; ++p)
            ExpectNear(a.E[i].v[p], b.E[i].v[p], 1e-12);
    Complex te[2], th[2], te2[2], th2[2];
    file.GetIsotropicT(te, th, 1);
    fixed.GetIsotropicT(te2, th2, 1);
    ExpectNear(te[1], DipoleFactor(k) * F0, 1e-12);
    ExpectNear(te2[1], DipoleFactor(k) * F0, 1e-12);
}
