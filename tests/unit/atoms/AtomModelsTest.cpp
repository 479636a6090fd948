/*
 * Checks each atom model by calling Prepare with a maximum multipole order, a complex wave number
 * and a layer value, then reading the TE/TH lists or the dipole tensor against values worked out
 * by hand from kC or DipoleFactor. GetIsotropicT and ScatterMultipoles are checked against those
 * same prepared entries, so both paths see one t-matrix. Scalar, form-factor, function,
 * file-backed and tensor models are each checked this way. The file-backed models read a
 * CFactorCache by key and give exactly zero outside the tabulated energies.
 */
#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tessarin;

namespace {

constexpr double kC = 1.8786268844666665e-5; // Angstrom, 2/3 r_e

// The default bound is 1e-18 because these entries scale with kC, about 1.9e-5; tests with larger
// factors pass their own tolerance.
void ExpectNear(Complex got, Complex want, double tolerance = 1e-18) {
    EXPECT_NEAR(got.re, want.re, tolerance);
    EXPECT_NEAR(got.im, want.im, tolerance);
}

// Amplitudes of (lmax + 1)^2 entries, each pair set to distinct values.
CMultipoleAmplitudes Filled(int lmax, double seed) {
    // The index i runs over all (lmax + 1)^2 multipoles, with 0 the monopole and 1..3 the dipole
    // shell as the scatter tests read them; every E and H component differs, so a copied, swapped
    // or skipped entry shows.
    CMultipoleAmplitudes a(lmax);
    for (int i = 0; i < a.E.size(); ++i) {
        a.E[i] = {{Complex(seed + i, 1), Complex(-i, seed)}};
        a.H[i] = {{Complex(2 * i, seed), Complex(seed, -i)}};
    }
    return a;
}

// The wave number of an energy (eV).
Complex WaveNumber(double energy) {
    // 12398.326 eV·Å is hc, so this is 2π over the wavelength in inverse Angstrom.
    return Complex(2 * M_PI * energy / 12398.326, 0);
}

// Each row must hold the energy followed by nValues numbers, since the numbers are read by index
// without a length check.
CFactorData Record(const char* key, int nValues,
                   std::initializer_list<std::initializer_list<double>> rows) {
    CFactorData record;
    record.key = MakeText(key);
    record.primary.nValues = nValues;
    for (const auto& row : rows) {
        CFactorPoint p;
        const double* v = row.begin();
        p.energy = v[0];
        for (int j = 0; j < nValues; ++j)
            p.values[j] = v[1 + j];
        record.primary.points.push_back(p);
    }
    return record;
}

} // namespace

TEST(ScalarAtoms, DipoleEntryIsDTimesFactor) {
    CScatteringFactorAtom atom(Complex(10, -2));
    atom.Prepare(3, Complex(1, 0), 1.0);
    // Prepare sizes TE and TH to lmax + 1 entries, one per l.
    ASSERT_EQ(atom.TE.size(), 4);
    ASSERT_EQ(atom.TH.size(), 4);
    // Worked: k = 1 and f = 10 - 2i with D = -i kC k give D f = -2 kC - 10 kC i = -3.757e-5 -
    // 1.879e-4 i; only the dipole entry is filled.
    ExpectNear(atom.TE[1], Complex(-3.757253768933333e-5, -1.8786268844666665e-4), 1e-19);
    for (int l : {0, 2, 3})
        EXPECT_EQ(atom.TE[l], Complex());
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(atom.TH[l], Complex());
    // A complex wave number enters D whole.
    atom.Prepare(1, Complex(2, 0.5), 1.0);
    // With k = 2 + 0.5i the imaginary part of k must reach D; it is not dropped.
    ExpectNear(atom.TE[1], Complex(0, -kC) * Complex(2, 0.5) * Complex(10, -2));
}

TEST(ScalarAtoms, IsotropicTAndScatteringUseTheSameEntries) {
    CScatteringFactorAtom atom(Complex(4, -1));
    atom.Prepare(2, Complex(3, 0), 1.0);
    Complex te[3], th[3];
    atom.GetIsotropicT(te, th, 2);
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(te[l], atom.TE[l]);
        EXPECT_EQ(th[l], Complex());
    }
    const CMultipoleAmplitudes in = Filled(2, 0.5);
    CMultipoleAmplitudes out = Filled(2, 7);
    // ScatterMultipoles must scale only the dipole shell by TE[1] and clear every other E entry
    // and all H entries, whatever out held before.
    atom.ScatterMultipoles(out, in);
    for (int i = 0; i < 9; ++i) {
        const Complex t = (i >= 1 && i <= 3) ? atom.TE[1] : Complex();
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(out.E[i].v[p], t * in.E[i].v[p]) << i;
            EXPECT_EQ(out.H[i].v[p], Complex()) << i;
        }
    }
}

TEST(ScalarAtoms, LmaxZeroStaysInsideTheLists) {
    CScatteringFactorAtom atom(Complex(4, -1));
    atom.Prepare(0, Complex(3, 0), 1.0);
    // Even at lmax 0 Prepare keeps the dipole entry, so TE has two entries rather than lmax + 1;
    // GetIsotropicT still writes only te[0], as zero.
    EXPECT_EQ(atom.TE.size(), 2); // the dipole entry exists
    Complex te[1] = {Complex(9, 9)}, th[1] = {Complex(9, 9)};
    atom.GetIsotropicT(te, th, 0);
    EXPECT_EQ(te[0], Complex());
    // One-entry lists (allocated exactly, so a sanitizer sees any overrun).
    CMultipoleAmplitudes in = Filled(0, 1), out = Filled(0, 2);
    atom.ScatterMultipoles(out, in);
    EXPECT_EQ(out.E[0].v[0], Complex());
    // Lists larger than the prepared t-matrix: entries beyond it untouched.
    atom.Prepare(1, Complex(3, 0), 1.0);
    CMultipoleAmplitudes big = Filled(3, 1), bigOut = Filled(3, 2);
    const CMultipoleAmplitudes before = bigOut;
    // A t-matrix prepared for lmax 1 meets size-16 lists here: indices 4..15 must keep their old
    // values.
    atom.ScatterMultipoles(bigOut, big);
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(bigOut.E[i].v[1], before.E[i].v[1]);
}

TEST(ScalarAtoms, FunctionAtomGetsEnergyAndLayerValue) {
    double seenEnergy = 0, seenLayer = 0;
    CScatteringFactorFunctionAtom atom([&](double e, double layer) {
        seenEnergy = e;
        seenLayer = layer;
        return Vec2{6, 0.5};
    });
    atom.Prepare(1, Complex(4, 0.1), 0.25);
    // The real part of k is turned back into an energy with the same constant, so k = 4 gives
    // about 7893 eV; the layer value passes through unchanged.
    EXPECT_NEAR(seenEnergy, 12398.326 * 4 / (2 * M_PI), 1e-9);
    EXPECT_EQ(seenLayer, 0.25);
    // The callback's pair (6, 0.5) enters as 6 - 0.5i: the second number is taken with a minus
    // sign.
    ExpectNear(atom.TE[1], Complex(0, -kC) * Complex(4, 0.1) * Complex(6, -0.5));
    // A clone calls the same source.
    std::unique_ptr<CAtom> clone(atom.Clone());
    clone->Prepare(1, Complex(2, 0), 0.75);
    // The clone calls the same callback, which still writes the captured seenLayer, so the clone's
    // Prepare shows up here.
    EXPECT_EQ(seenLayer, 0.75);
}

TEST(ScalarAtoms, FileAtomInterpolatesAndIsSilentOutsideItsTable) {
    CFactorCache cache;
    cache.push_back(Record("other", 2, {{100, 1, 1}, {200, 1, 1}}));
    cache.push_back(Record("matfactora0", 2, {{1000, 10, 2}, {3000, 30, 4}}));
    CScatteringFactorFileAtom atom(&cache, "matfactora0");
    atom.Prepare(1, WaveNumber(2000), 1.0);
    // At 2000 eV, halfway between 1000 and 3000, both numbers are interpolated linearly: (10, 2)
    // and (30, 4) give (20, 3), entering as 20 - 3i.
    ExpectNear(atom.TE[1], DipoleFactor(WaveNumber(2000)) * Complex(20, -3), 1e-15);
    for (double e : {500.0, 4000.0}) {
        // 500 and 4000 eV lie outside 1000..3000, so TE[1] is exactly zero rather than
        // extrapolated.
        atom.Prepare(1, WaveNumber(e), 1.0);
        EXPECT_EQ(atom.TE[1], Complex()) << e;
    }
}

TEST(ScalarAtoms, ClonesAreIndependent) {
    CScatteringFactorAtom atom(Complex(1, 0));
    atom.Prepare(1, Complex(1, 0), 1.0);
    std::unique_ptr<CAtom> clone(atom.Clone());
    clone->Prepare(2, Complex(5, 0), 1.0);
    // Preparing the clone at lmax 2 resizes only its own lists; the original keeps two entries and
    // its own value.
    EXPECT_EQ(atom.TE.size(), 2);
    EXPECT_EQ(clone->TE.size(), 3);
    ExpectNear(atom.TE[1], Complex(0, -kC));
    EXPECT_NE(dynamic_cast<CScatteringFactorAtom*>(clone.get()), nullptr);
}

TEST(FormFactorAtom, ScattersNothing) {
    CFormFactorAtom atom(Complex(5, -1));
    // The constructor records lmax 1 and wave number 1.0; each Prepare overwrites them with lmax
    // and the real part of k, here 3.0 from 3 + 0.2i.
    EXPECT_EQ(atom.lastLmax, 1);
    EXPECT_EQ(atom.lastWaveNumber, 1.0);
    for (int lmax : {0, 2, 1}) {
        atom.Prepare(lmax, Complex(3, 0.2), 1.0);
        EXPECT_EQ(atom.lastLmax, lmax);
        EXPECT_EQ(atom.lastWaveNumber, 3.0);
        ExpectNear(atom.TE[1], DipoleFactor(Complex(3, 0.2)) * Complex(5, -1));
        Complex te[3] = {1, 1, 1}, th[3] = {1, 1, 1};
        // TE[1] still holds D f, yet GetIsotropicT and ScatterMultipoles report zeros for every
        // lmax tried, including going back from 2 to 1.
        atom.GetIsotropicT(te, th, lmax);
        for (int l = 0; l <= lmax; ++l)
            EXPECT_EQ(te[l], Complex());
        const CMultipoleAmplitudes in = Filled(lmax, 3);
        CMultipoleAmplitudes out = Filled(lmax, 4);
        atom.ScatterMultipoles(out, in);
        for (int i = 0; i < out.E.size(); ++i)
            for (int p = 0; p < 2; ++p) {
                EXPECT_EQ(out.E[i].v[p], Complex());
                EXPECT_EQ(out.H[i].v[p], Complex());
            }
    }
}

// ---------------------------------------------------------------------------
// Tensor models
// ---------------------------------------------------------------------------

TEST(TensorAtoms, IsotropicTensorIsTheScalarModel) {
    const Complex f(7, -2), k(2.5, 0.01);
    Complex tensor[3][3] = {}, basis[3][3];
    for (int i = 0; i < 3; ++i)
        tensor[i][i] = f;
    // For f times the identity, the basis change gives D f on the diagonal and zero elsewhere.
    DipoleBasisTensor(tensor, DipoleFactor(k), basis);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ExpectNear(basis[i][j], i == j ? DipoleFactor(k) * f : Complex(), 1e-15);

    // A magnetic atom without magnetic factor scatters as the scalar atom.
    CMagneticAtom magnetic(f, Complex(), 0.7, 0.3);
    CScatteringFactorAtom scalar(f);
    magnetic.Prepare(1, k, 1.0);
    scalar.Prepare(1, k, 1.0);
    const CMultipoleAmplitudes in = Filled(1, 2);
    CMultipoleAmplitudes a = Filled(1, 5), b = Filled(1, 6);
    // With a zero magnetic factor, at these angles, the tensor model must scatter like the scalar
    // model and give the same isotropic entry.
    magnetic.ScatterMultipoles(a, in);
    scalar.ScatterMultipoles(b, in);
    for (int i = 0; i < 4; ++i)
        for (int p = 0; p < 2; ++p) {
            ExpectNear(a.E[i].v[p], b.E[i].v[p], 1e-15);
            EXPECT_EQ(a.H[i].v[p], Complex());
        }
    Complex te[2], th[2];
    magnetic.GetIsotropicT(te, th, 1);
    ExpectNear(te[1], scalar.TE[1], 1e-15);
}

TEST(TensorAtoms, MagnetisationAlongZ) {
    const Complex F1(0.5, -0.2), k(3, 0);
    CMagneticAtom atom(Complex(), F1, 0, 0);
    atom.Prepare(1, k, 1.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Complex want;
            if (i == 0 && j == 1) want = F1;
            if (i == 1 && j == 0) want = -F1;
            ExpectNear(atom.tensor[i][j], want, 1e-15);
        }
    const Complex D = DipoleFactor(k);
    // In the dipole basis the antisymmetric tensor becomes diagonal, -i D F1, 0, +i D F1, whose
    // sum is zero.
    const Complex diagonal[3] = {Complex(0, -1) * D * F1, Complex(), Complex(0, 1) * D * F1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ExpectNear(atom.tDipole[i][j], i == j ? diagonal[i] : Complex());
    Complex te[2], th[2];
    atom.GetIsotropicT(te, th, 1);
    ExpectNear(te[1], Complex()); // the magnetic part has no trace
}

TEST(TensorAtoms, MagnetisationAlongX) {
    const Complex F1(0.5, -0.2), k(3, 0);
    CMagneticAtom atom(Complex(), F1, M_PI / 2, 0);
    atom.Prepare(1, k, 1.0);
    // At theta = π/2 the four places beside the diagonal hold i D F1 / √2 and the rest stay zero.
    const Complex w = DipoleFactor(k) * F1 * Complex(0, 1 / std::sqrt(2.0));
    const int pattern[3][3] = {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ExpectNear(atom.tDipole[i][j], w * pattern[i][j]);
}

TEST(TensorAtoms, TetragonalTensor) {
    const Complex fa(3, -0.5), fc(8, -1.5), k(2, 0);
    CTetragonalFunctionAtom atom(
        [](double, double) {
            // The first callback gives fa and the second fc; each pair (a, b) enters as a - bi.
            return Vec2{3, 0.5};
        },
        [](double, double) {
            return Vec2{8, 1.5};
        });
    atom.Prepare(1, k, 1.0);
    const Complex D = DipoleFactor(k);
    const Complex diagonal[3] = {D * fa, D * fc, D * fa};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ExpectNear(atom.tDipole[i][j], i == j ? diagonal[i] : Complex(), 1e-15);
    Complex te[2], th[2];
    atom.GetIsotropicT(te, th, 1);
    ExpectNear(te[1], D * fa); // the in-plane entry, not the average
}

TEST(TensorAtoms, FunctionModelsCallChargeFirstWithLayerValue) {
    std::string order;
    double layer = 0;
    CMagneticFunctionAtom atom(
        0.4, 1.1,
        [&](double, double v) {
            order += "c";
            layer = v;
            return Vec2{5, 1};
        },
        [&](double, double) {
            order += "m";
            return Vec2{0.5, 0.2};
        });
    atom.Prepare(1, Complex(3, 0), 0.6);
    // The charge callback runs before the magnetic one and receives the layer value given to
    // Prepare.
    EXPECT_EQ(order, "cm");
    EXPECT_EQ(layer, 0.6);
    CMagneticAtom fixed(Complex(5, -1), Complex(0.5, -0.2), 0.4, 1.1);
    fixed.Prepare(1, Complex(3, 0), 1.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ExpectNear(atom.tDipole[i][j], fixed.tDipole[i][j]);
    // The isotropic entry is the charge part, as for the fixed model, and
    // does not change when the magnetisation is reversed.
    Complex te[2], th[2], fixedTe[2];
    atom.GetIsotropicT(te, th, 1);
    fixed.GetIsotropicT(fixedTe, th, 1);
    ExpectNear(te[1], DipoleFactor(Complex(3, 0)) * Complex(5, -1));
    ExpectNear(te[1], fixedTe[1]);
    // π - theta and phi + π reverse the magnetisation; the next Prepare reads the changed fields.
    atom.theta = M_PI - 0.4;
    atom.phi = 1.1 + M_PI;
    atom.Prepare(1, Complex(3, 0), 0.6);
    Complex reversed[2];
    atom.GetIsotropicT(reversed, th, 1);
    ExpectNear(reversed[1], te[1]);
}

TEST(TensorAtoms, TensorFileEntriesAreRowMajor) {
    CFactorCache cache;
    std::initializer_list<double> low = {1000, 1, 0.1, 2, 0.2, 3, 0.3, 4, 0.4, 5,
                                         0.5,  6, 0.6, 7, 0.7, 8, 0.8, 9, 0.9};
    std::initializer_list<double> high = {3000, 3,  0.3, 6,  0.6, 9,  0.9, 12, 1.2, 15,
                                          1.5,  18, 1.8, 21, 2.1, 24, 2.4, 27, 2.7};
    // The 18 numbers per point are nine complex entries, each a (real, imaginary) pair, in row
    // order.
    cache.push_back(Record("mattensorc0", 18, {low, high}));
    CScatteringTensorFileAtom atom(&cache, "mattensorc0");
    atom.Prepare(1, WaveNumber(2000), 1.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Entry n is (n, 0.1n) at 1000 eV and (3n, 0.3n) at 3000 eV, so at 2000 eV it is 2n -
            // 0.2n i; row 1, column 2 is n = 6, giving 12 - 1.2i.
            const int n = 3 * r + c + 1; // 1 .. 9
            ExpectNear(atom.tensor[r][c], Complex(2 * n, -0.2 * n), 1e-12);
        }
    Complex expected[3][3];
    DipoleBasisTensor(atom.tensor, DipoleFactor(WaveNumber(2000)), expected);
    Complex te[2], th[2];
    atom.GetIsotropicT(te, th, 1);
    // Unlike the tetragonal model, this model's isotropic entry is the trace of the dipole-basis
    // tensor divided by three.
    ExpectNear(te[1], (expected[0][0] + expected[1][1] + expected[2][2]) / 3.0, 1e-15);
    atom.Prepare(1, WaveNumber(500), 1.0); // below the table: no scattering
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(atom.tDipole[i][j], Complex());
}

TEST(TensorAtoms, ScatterWritesOnlyTheDipoleShellAndClearsMonopole) {
    CMagneticAtom atom(Complex(4, -1), Complex(0.3, -0.1), 1.0, 2.0);
    atom.Prepare(3, Complex(2, 0), 1.0);
    const CMultipoleAmplitudes in = Filled(3, 1);
    CMultipoleAmplitudes out = Filled(3, 9);
    const CMultipoleAmplitudes before = out;
    // E[0] and H[0..3] are cleared, E[1..3] get tDipole times in.E[1..3] per polarisation, and
    // indices 4..15 keep their old values.
    atom.ScatterMultipoles(out, in);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(out.E[0].v[p], Complex());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.H[i].v[p], Complex());
        for (int i = 0; i < 3; ++i) {
            Complex want;
            for (int j = 0; j < 3; ++j)
                want += atom.tDipole[i][j] * in.E[1 + j].v[p];
            ExpectNear(out.E[1 + i].v[p], want);
        }
        for (int i = 4; i < 16; ++i) {
            EXPECT_EQ(out.E[i].v[p], before.E[i].v[p]);
            EXPECT_EQ(out.H[i].v[p], before.H[i].v[p]);
        }
    }
    // LMAX = 0 lists: only the monopole entries exist and are cleared.
    CMultipoleAmplitudes small = Filled(0, 1), smallOut = Filled(0, 2);
    atom.ScatterMultipoles(smallOut, small);
    EXPECT_EQ(smallOut.E[0].v[0], Complex());
    EXPECT_EQ(smallOut.H[0].v[1], Complex());
    Complex te[1] = {Complex(1, 1)}, th[1] = {Complex(1, 1)};
    atom.GetIsotropicT(te, th, 0);
    EXPECT_EQ(te[0], Complex());
}
