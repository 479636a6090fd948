#include "atoms/Elements.h"

#include "atoms/IsotropicAtoms.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tessarin;

namespace {

double SumOfA(const CElement& e) {
    const double* c = e.coefficients;
    return c[0] + c[1] + c[2] + c[3] + c[4];
}

// Runs the test body in a fresh working directory (element files are looked
// up there) and returns to the old one afterwards.
class ElementFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(m_old, sizeof m_old), nullptr);
        std::string dir = ::testing::TempDir() + "elements_XXXXXX";
        ASSERT_NE(mkdtemp(&dir[0]), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_old), 0); }

    static void Write(const char* name, const char* text) {
        FILE* file = std::fopen(name, "w");
        std::fputs(text, file);
        std::fclose(file);
    }

private:
    char m_old[4096];
};

} // namespace

TEST(ElementTable, RowsAreInOrderOfZ) {
    for (int i = 0; i < kElementCount; ++i)
        EXPECT_EQ(ElementTable[i].Z, i + 1);
    EXPECT_STREQ(ElementTable[0].symbol, "H");
    EXPECT_STREQ(ElementTable[25].symbol, "Fe");
    EXPECT_STREQ(ElementTable[117].symbol, "Uuo");
}

TEST(ElementTable, FindElementIsExactAndCaseSensitive) {
    ASSERT_NE(FindElement("Fe"), nullptr);
    EXPECT_EQ(FindElement("Fe")->Z, 26);
    EXPECT_EQ(FindElement("C")->Z, 6); // not Ca, Cl, ...
    EXPECT_EQ(FindElement("Uub")->Z, 112);
    EXPECT_EQ(FindElement("FE"), nullptr);
    EXPECT_EQ(FindElement("F "), nullptr);
    EXPECT_EQ(FindElement(""), nullptr);
}

TEST(ElementTable, FormFactorCoefficients) {
    // f0(0) = a1 + a2 + a3 + a4 + c.
    EXPECT_NEAR(ElementFormFactor(*FindElement("Fe"), 0), 25.9904, 1e-12);
    EXPECT_NEAR(ElementFormFactor(*FindElement("H"), 0), 0.999953, 1e-12);
    for (const CElement& e : ElementTable) {
        EXPECT_DOUBLE_EQ(ElementFormFactor(e, 0), SumOfA(e)) << e.symbol;
        // A neutral atom scatters about Z electrons forward.  The published
        // plutonium row is the exception: its coefficients sum to 89.
        if (e.Z > 98) {
            EXPECT_EQ(SumOfA(e), 0.0) << e.symbol;
        } else if (e.Z != 94) {
            EXPECT_NEAR(SumOfA(e), e.Z, 0.01 * e.Z) << e.symbol;
        }
    }
    // At large momentum transfer only c remains.
    EXPECT_NEAR(ElementFormFactor(*FindElement("C"), 100), 0.2156, 1e-9);
    // f0 falls with q.
    const CElement& fe = *FindElement("Fe");
    EXPECT_GT(ElementFormFactor(fe, 1), ElementFormFactor(fe, 2));
}

TEST(AnomalousTable, ListsAreIncreasingAndSpanTheRange) {
    EXPECT_EQ(AnomalousBounds[0], 0);
    for (int z = 1; z <= kAnomalousElementCount; ++z) {
        const int32_t begin = AnomalousBounds[z - 1], end = AnomalousBounds[z];
        ASSERT_GT(end - begin, 100) << z;
        EXPECT_GE(AnomalousPoints[begin][0], 10.0f) << z;
        EXPECT_LT(AnomalousPoints[begin][0], 11.0f) << z;
        EXPECT_GT(AnomalousPoints[end - 1][0], 430000.0f) << z;
        EXPECT_LE(AnomalousPoints[end - 1][0], 432945.0f) << z;
        for (int32_t i = begin + 1; i < end; ++i)
            ASSERT_GT(AnomalousPoints[i][0], AnomalousPoints[i - 1][0]) << z << " " << i;
        for (int32_t i = begin; i < end; ++i)
            ASSERT_GE(AnomalousPoints[i][2], 0.0f) << z;
    }
}

TEST(AnomalousTable, F1TendsToZAtHighEnergy) {
    for (int z = 1; z <= kAnomalousElementCount; ++z) {
        const float* last = AnomalousPoints[AnomalousBounds[z] - 1];
        EXPECT_NEAR(last[1], z, 0.01 + 0.003 * z) << z;
        EXPECT_LT(last[2], 0.01 * z) << z; // f2 is small far above all edges
    }
    EXPECT_NEAR(AnomalousPoints[AnomalousBounds[1] - 1][1], 1.0, 1e-5); // hydrogen
}

TEST(AnomalousTable, IronF2JumpsAtTheKEdge) {
    // Largest f2 step of iron between 6 and 8 keV, and f2 just below and
    // above it.
    const int32_t begin = AnomalousBounds[25], end = AnomalousBounds[26];
    int32_t edge = -1;
    float biggest = 0;
    for (int32_t i = begin + 1; i < end; ++i) {
        const float* p = AnomalousPoints[i];
        if (p[0] < 6000 || p[0] > 8000) continue;
        const float step = p[2] - AnomalousPoints[i - 1][2];
        if (step > biggest) biggest = step, edge = i;
    }
    ASSERT_GE(edge, 0);
    EXPECT_NEAR(AnomalousPoints[edge][0], 7112, 5);
    EXPECT_LT(AnomalousPoints[edge - 1][2], 1.5f); // L shells only below
    EXPECT_GT(AnomalousPoints[edge + 3][2], 3.5f); // K shell adds about 3 electrons
    // f1 dips at the edge (the anomalous dispersion).
    EXPECT_LT(AnomalousPoints[edge][1], 18.0f);
}

TEST_F(ElementFilesTest, BuiltInPointsShiftedByF0MinusZ) {
    CFactorCache cache;
    ::testing::internal::CaptureStderr();
    // f0(q) comes back: at q = 0 the element's tabulated sum of the form factor.
    EXPECT_NEAR(BuildElementFactors(cache, "matfactorb0", "Fe", 0), 25.9904, 5e-7);
    EXPECT_EQ(BuildElementFactors(cache, "matfactorb1", "H", 2.0),
              ElementFormFactor(*FindElement("H"), 2.0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(cache.size(), 2);
    const CFactorData& fe = cache[0];
    EXPECT_STREQ(TextOf(fe.key), "matfactorb0");
    EXPECT_EQ(fe.elementIndex, 25);
    EXPECT_EQ(fe.coefficients[0], 11.7695);
    EXPECT_EQ(fe.primary.nValues, 2);
    ASSERT_EQ(fe.primary.points.size(), AnomalousBounds[26] - AnomalousBounds[25]);
    const float* first = AnomalousPoints[AnomalousBounds[25]];
    EXPECT_EQ(fe.primary.points[0].energy, double(first[0]));
    EXPECT_NEAR(fe.primary.points[0].values[0], double(first[1]) - 0.0096, 1e-12);
    EXPECT_EQ(fe.primary.points[0].values[1], double(first[2]));

    const double f0 = ElementFormFactor(*FindElement("H"), 2.0);
    const float* h = AnomalousPoints[AnomalousBounds[1] - 1];
    EXPECT_NEAR(cache[1].primary.points.back().values[0], h[1] + f0 - 1.0, 1e-12);
}

TEST_F(ElementFilesTest, SymbolFileReplacesBuiltInPoints) {
    Write("Fe.ff", "# my iron\n7000 20 3\n");
    Write("Np.ff", "5000 90 1\n6000 91 2\n");
    CFactorCache cache;
    ::testing::internal::CaptureStderr();
    BuildElementFactors(cache, "a", "Fe", 1.5);
    BuildElementFactors(cache, "b", "Np", 0); // Z = 93: only with a file
    ::testing::internal::GetCapturedStderr();
    const double f0 = ElementFormFactor(*FindElement("Fe"), 1.5);
    ASSERT_EQ(cache[0].primary.points.size(), 1);
    EXPECT_EQ(cache[0].primary.points[0].energy, 7000);
    EXPECT_NEAR(cache[0].primary.points[0].values[0], 20 + f0 - 26, 1e-12);
    EXPECT_EQ(cache[0].primary.points[0].values[1], 3);
    ASSERT_EQ(cache[1].primary.points.size(), 2);
    EXPECT_NEAR(cache[1].primary.points[1].values[0], 91 + SumOfA(*FindElement("Np")) - 93, 1e-12);
}

// A symbol file that exists but is refused is an error with a message naming
// the file and the line; it never falls back to the built-in points.
TEST_F(ElementFilesTest, RefusedSymbolFilesAreAnError) {
    struct Case {
        const char* symbol;
        const char* text;
        const char* message;
    } cases[] = {
        {"Cu", "8000 29\n", "Cu.ff, line 1: expected an energy and 2 numbers.\n"},
        {"Fe", "nan 26 1\n", "Fe.ff, line 1: the energy is not a finite number.\n"},
        {"Co", "# c\n7000 27 inf\n", "Co.ff, line 2: value 2 is not a finite number.\n"},
        {"Ni", "300 1 1\n200 1 1\n100 1 1\n",
         "Ni.ff, line 2: energy 200 is below the previous energy 300.\n"},
        {"Zn", "# no data\n", "Zn.ff: no data line.\n"},
    };
    for (const Case& c : cases) {
        Write((std::string(c.symbol) + ".ff").c_str(), c.text);
        CFactorCache cache;
        EXPECT_ERROR(BuildElementFactors(cache, "k", c.symbol, 0),
                     std::string("^Error loading or parsing file ") + c.message + "$")
            << c.symbol;
    }
}

TEST_F(ElementFilesTest, UnknownElementsAreAnError) {
    CFactorCache cache;
    for (const char* symbol : {"FE", "Xx", "Es"})
        EXPECT_ERROR(BuildElementFactors(cache, "k", symbol, 0), "^Element not found\n$") << symbol;
}

// The element atom of NewElementAtom: its forward factor from the record
// (built quietly), the change D (f0(q) - f0(0)) per momentum transfer with f0
// summed here from the coefficients, and nothing at any q outside the
// tabulated energies.  A file's f1, f2 are the forward factor as given,
// interpolated linearly; the built-in points get f1 + f_rel + f_NT and f2
// interpolated log-log (both worked out here from the two neighbouring
// points).
TEST_F(ElementFilesTest, ElementAtomFactorAtEachTransfer) {
    Write("Fe.ff", "7000 20 3\n7100 21 3.5\n");
    CFactorCache cache;
    ::testing::internal::CaptureStderr();
    const CElement& iron = BuildElementRecord(cache, "file", "Fe");
    const CElement& copper = BuildElementRecord(cache, "builtin", "Cu");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Copper between two built-in points above its K edge.
    const int32_t begin = AnomalousBounds[28];
    int32_t i = begin;
    while (AnomalousPoints[i][0] < 12000.0f)
        ++i;
    const float* lo = AnomalousPoints[i - 1];
    const float* hi = AnomalousPoints[i];
    const double e = std::sqrt(double(lo[0]) * hi[0]); // geometric middle
    const double t = std::log(e / lo[0]) / std::log(double(hi[0]) / lo[0]);
    const double cuF1 = lo[1] + (e - lo[0]) / (double(hi[0]) - lo[0]) * (double(hi[1]) - lo[1]) -
                        0.0876 - 0.0072602;               // f_rel and f_NT of copper as tabulated
    const double cuF2 = std::sqrt(double(lo[2]) * hi[2]); // log-log at the geometric middle
    ASSERT_NEAR(t, 0.5, 1e-9);

    struct Case {
        const char* key;
        const CElement* element;
        double energy; // eV
        double f1, f2; // forward factor worked out by hand; 0 outside the table
    };
    const Case cases[] = {{"file", &iron, 7050.0, 20.5, 3.25}, {"file", &iron, 7100.0, 21.0, 3.5},
                          {"file", &iron, 6990.0, 0.0, 0.0},   {"file", &iron, 8000.0, 0.0, 0.0},
                          {"builtin", &copper, e, cuF1, cuF2}, {"builtin", &copper, 1e6, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.energy));
        CElementAtom atom(&cache, c.key, *c.element);
        auto f0 = [&](double q) {
            const double* a = c.element->coefficients;
            const double s2 = std::pow(q * 0.07957748810157397, 2);
            return a[0] * std::exp(-a[5] * s2) + a[1] * std::exp(-a[6] * s2) +
                   a[2] * std::exp(-a[7] * s2) + a[3] * std::exp(-a[8] * s2) + a[4];
        };
        const double k = 2.0 * 3.141592653589793 * c.energy / 12398.326;
        atom.Prepare(1, Complex(k), 1.0);
        const Complex d(0.0, -2.0 / 3.0 * 2.8179403267e-5 * k);
        const bool inside = c.f1 != 0.0;
        const Complex want = d * Complex(c.f1, -c.f2);
        // The same points and corrections on both sides: only rounding differs.
        EXPECT_NEAR(atom.TE[1].re, want.re, 1e-9 * Modulus(want) + 1e-15);
        EXPECT_NEAR(atom.TE[1].im, want.im, 1e-9 * Modulus(want) + 1e-15);
        for (double q : {0.0, 1.0, 4.6, 12.0}) {
            const Complex change = inside ? d * (f0(q) - f0(0.0)) : Complex();
            const Complex got = atom.TransferCorrection(q);
            EXPECT_NEAR(got.re, change.re, 1e-12 * Modulus(d)) << "q " << q;
            EXPECT_NEAR(got.im, change.im, 1e-12 * Modulus(d)) << "q " << q;
        }
        EXPECT_TRUE(atom.DependsOnTransfer());
        std::unique_ptr<CAtom> copy(atom.Clone());
        EXPECT_TRUE(copy->DependsOnTransfer());
    }
}

// The corrections beside the tabulated f1.  The nuclear Thomson term is the
// Thomson scattering of the nucleus, -Z^2 m_e / M with the atom's mass M in
// atomic mass units (m_e = 5.48579909e-4 u); the tabulation used the atomic
// weights of its time, up to 1e-3 from today's (Tc, Ge), and five digits.
// The relativistic correction is negative, grows with Z, is absent for
// hydrogen and reaches about 1.5 electrons for uranium.
TEST(ForwardCorrections, NuclearThomsonTermAndRelativisticCorrection) {
    const double electronMass = 5.48579909065e-4; // u
    for (int z = 1; z <= kAnomalousElementCount; ++z) {
        SCOPED_TRACE(ElementTable[z - 1].symbol);
        const CForwardCorrection& c = ForwardCorrections[z - 1];
        const double thomson = -double(z) * z * electronMass / ElementMolarMass[z - 1];
        EXPECT_NEAR(c.nuclearThomson, thomson, 2e-3 * std::abs(thomson));
        EXPECT_LE(c.relativistic, 0.0);
        EXPECT_LT(-c.relativistic, 0.02 * z);
        if (z > 1) {
            EXPECT_LE(c.relativistic, ForwardCorrections[z - 2].relativistic);
        }
    }
    EXPECT_EQ(ForwardCorrections[0].relativistic, 0.0);
    EXPECT_NEAR(ForwardCorrections[91].relativistic, -1.494, 1e-9);
}

// The physical forward factor of the built-in data: at a tabulated point f1
// plus both corrections; between points f1 linear and f2 log-log, worked out
// here; the energy range spans the points.
TEST(ElementForwardFactor, CorrectedF1AndLogLogF2) {
    for (int z : {1, 8, 26, 79, 92}) {
        SCOPED_TRACE(ElementTable[z - 1].symbol);
        const double correction =
            ForwardCorrections[z - 1].relativistic + ForwardCorrections[z - 1].nuclearThomson;
        const int32_t begin = AnomalousBounds[z - 1], end = AnomalousBounds[z];
        double lowest, highest;
        ElementEnergyRange(z, &lowest, &highest);
        EXPECT_EQ(lowest, AnomalousPoints[begin][0]);
        EXPECT_EQ(highest, AnomalousPoints[end - 1][0]);
        for (int32_t i : {begin, begin + 100, end - 300, end - 1}) {
            const float* p = AnomalousPoints[i];
            const Complex f = ElementForwardFactor(z, p[0]);
            EXPECT_NEAR(f.re, p[1] + correction, 1e-12 * std::abs(p[1]));
            EXPECT_NEAR(f.im, -p[2], 1e-12 * p[2]);
            if (i + 1 == end) continue;
            const float* q = AnomalousPoints[i + 1];
            const double e = 0.25 * p[0] + 0.75 * q[0];
            const double t = std::log(e / p[0]) / std::log(double(q[0]) / p[0]);
            const double f1 = p[1] + 0.75 * (double(q[1]) - p[1]) + correction;
            const double f2 =
                std::exp((1 - t) * std::log(double(p[2])) + t * std::log(double(q[2])));
            const Complex between = ElementForwardFactor(z, e);
            EXPECT_NEAR(between.re, f1, 1e-9 * std::abs(f1));
            EXPECT_NEAR(between.im, -f2, 1e-9 * f2);
        }
    }
}
