// vovu.slab.GetOpticalConstants through a real interpreter: delta and beta of
// Si and Au at Cu K-alpha against the textbook expressions
//   delta = r_e lambda^2 n_a (f1 + f_rel + f_NT) / (2 pi),
//   beta = r_e lambda^2 n_a f2 / (2 pi),
// n_a = rho N_A / M, written here with literal molar masses and the
// tabulated f1, f2 and corrections read by a plain walk (not through the
// material code);
// against known values; against a homogeneous layer of atoms of known
// factor; and the Fresnel critical edge q_c = 2 k0 sqrt(2 delta) against the
// steepest fall of the program's own reflectivity curve of the bare
// substrate.
#include "atoms/Elements.h"
#include "script/LuaHeaders.h"
#include "script/Registry.h"
#include "script/ScriptContext.h"
#include "setup/CSimulation.h"

#include "support/TabulatedFactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace tessarin;
using namespace tessarin::lua;

namespace {

using tabulated::kHc;
using tabulated::kNA;
using tabulated::kRe;
const double kEnergy = 8047.8; // eV, Cu K-alpha1

class OpticalConstants : public ::testing::Test {
protected:
    void SetUp() override {
        simulation.LMAX = 1;
        simulation.RefillCoefficientTable();
        context.simulation = &simulation;
        L = CreateInterpreter(context);
    }
    void TearDown() override { lua_close(L); }

    void Run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
    }
    double Global(const char* name) {
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    std::vector<double> GlobalArray(const char* name) {
        lua_getglobal(L, name);
        std::vector<double> values(lua_rawlen(L, -1));
        for (size_t i = 0; i < values.size(); ++i) {
            lua_rawgeti(L, -1, static_cast<lua_Integer>(i + 1));
            values[i] = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return values;
    }

    CSimulation simulation;
    ScriptContext context;
    lua_State* L = nullptr;
};

struct ElementCase {
    const char* symbol;
    int Z;
    double molarMass;    // g/mol
    double density;      // g/cm^3
    double knownDelta;   // textbook value at Cu K-alpha
    double knownBeta;    // from the photoabsorption part of mu/rho: beta = mu lambda / (4 pi)
    double edgeAccuracy; // relative: where the steepest fall of R may lie around q_c
};

// Si: mu/rho = 60.6 cm^2/g; Au: about 196 cm^2/g by photoabsorption (208 in
// all, the rest elastic scattering, which beta does not hold).  With absorption the
// Fresnel edge is rounded; its steepest point stays within a few 1e-3 of q_c
// for beta/delta of 0.02 (Si) and 0.1 (Au).
const ElementCase kElements[] = {
    {"Si", 14, 28.0855, 2.33, 7.58e-6, 1.73e-7, 0.005},
    {"Au", 79, 196.96657, 19.32, 4.66e-5, 4.64e-6, 0.01},
};

} // namespace

TEST_F(OpticalConstants, ElementsMatchTheTextbookExpressions) {
    const double lambda = kHc / kEnergy;
    for (const ElementCase& c : kElements) {
        SCOPED_TRACE(c.symbol);
        Run("vovu.light.SetEnergy(" + std::to_string(kEnergy) + ")\n" +
            "vovu.slab.CreateMaterial('M', '" + c.symbol + "', " + std::to_string(c.density) +
            ", 0)\n" + "delta, beta = vovu.slab.GetOpticalConstants('M')");
        const double delta = Global("delta"), beta = Global("beta");
        const double na = c.density * kNA / c.molarMass * 1e-24; // atoms per Angstrom^3
        const auto f = tabulated::ForwardFactors(c.Z, kEnergy);
        const double expectedDelta = kRe * lambda * lambda * na * f.first / (2 * M_PI);
        const double expectedBeta = kRe * lambda * lambda * na * f.second / (2 * M_PI);
        // The program's molar masses may differ in the last digits from the
        // ones written here.
        EXPECT_NEAR(delta, expectedDelta, 1e-4 * expectedDelta);
        EXPECT_NEAR(beta, expectedBeta, 1e-4 * expectedBeta);
        EXPECT_NEAR(delta, c.knownDelta, 0.03 * c.knownDelta);
        EXPECT_NEAR(beta, c.knownBeta, 0.05 * c.knownBeta);
    }
}

// A homogeneous layer averaged from atoms of a fixed factor f = f1 - i f2,
// one atom per cell of area A and slab thickness d: n_a = 1 / (A d).  The
// same getter serves it, also when the layer is the substrate.
TEST_F(OpticalConstants, AveragedLayerFollowsItsAtomDensity) {
    const double a = 3.0, d = 2.5, f1 = 20.0, f2 = 3.0;
    Run("vovu.light.SetEnergy(" + std::to_string(kEnergy) + ")\n" + "vovu.rl.Set(Vec2(" +
        std::to_string(a) + ", 0), Vec2(0, " + std::to_string(a) + "), 10)\n" +
        "vovu.slab.AddSlabs(1, " + std::to_string(d) + ")\n" +
        "local atom = vovu.atom.NewScatteringFactorAtom(" + std::to_string(f1) + ", " +
        std::to_string(f2) + ")\n" + "vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))\n" +
        "vovu.slab.CreateHom('H', '0')\n" + "vovu.slab.SetSubstrate('H')\n" +
        "delta, beta = vovu.slab.GetOpticalConstants('H')");
    const double lambda = kHc / kEnergy;
    const double na = 1.0 / (a * a * d);
    const double scale = kRe * lambda * lambda * na / (2 * M_PI);
    EXPECT_NEAR(Global("delta"), scale * f1, 1e-9 * scale * f1);
    EXPECT_NEAR(Global("beta"), scale * f2, 1e-9 * scale * f2);
}

TEST_F(OpticalConstants, CriticalEdgeOfTheReflectivityLiesAtSqrtTwoDelta) {
    for (const ElementCase& c : kElements) {
        SCOPED_TRACE(c.symbol);
        Run("vovu.light.SetEnergy(" + std::to_string(kEnergy) + ")\n" +
            "vovu.slab.CreateMaterial('M', '" + c.symbol + "', " + std::to_string(c.density) +
            ", 0)\n" +
            "vovu.slab.SetStructure('')\n"
            "vovu.slab.SetSubstrate('M')\n"
            "delta = vovu.slab.GetOpticalConstants('M')\n"
            "k0 = vovu.scan.ThetaToQz(180) / 2\n"
            "qc = 2 * k0 * math.sqrt(2 * delta)\n"
            "q = {}\n"
            "for i = 0, 400 do q[#q + 1] = qc * (0.8 + 0.001 * i) end\n"
            "R = vovu.scan.Reflectivity(q, {polarization = 'S'})");
        const double qc = Global("qc");
        const std::vector<double> q = GlobalArray("q"), R = GlobalArray("R");
        ASSERT_EQ(R.size(), q.size());
        size_t steepest = 0;
        for (size_t i = 1; i + 1 < R.size(); ++i)
            if (R[i] - R[i + 1] > R[steepest] - R[steepest + 1]) steepest = i;
        const double edge = 0.5 * (q[steepest] + q[steepest + 1]);
        EXPECT_NEAR(edge, qc, c.edgeAccuracy * qc);
        // (Nearly) total reflection below the edge, a fast fall above it.
        EXPECT_GT(R.front(), 0.7);
        EXPECT_LT(R.back(), 0.1);
    }
}
