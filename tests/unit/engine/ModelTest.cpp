// Freezing the state into a model: what the model owns and shares, how the
// script's mode values map to the modes, and that later changes of the state
// do not reach a frozen model.
#include "engine/Model.h"
#include "atoms/IsotropicAtoms.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <gtest/gtest.h>

using namespace tessarin;

namespace {

struct State {
    CSimulation sim;
    CScatteringFactorAtom iron{Complex(26.0, -3.5)};
    CScatteringFactorAtom oxygen{Complex(8.0, -0.1)};

    State() {
        sim.LMAX = 1;
        sim.RefillCoefficientTable();
        sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
        sim.light.SetEnergy(8000.0);
        sim.light.SetThetaPhi(80.0, 0.0);
        AddSlabs(sim, 2, 3.0);
        AddAtomToSlab(sim.slabs[0], &iron, Vec3{});
        AddAtomToSlab(sim.slabs[0], &iron, Vec3{1.5, 1.5, 0.0});
        AddAtomToSlab(sim.slabs[1], &oxygen, Vec3{});
        AssignText(sim.structure, "10*(0,1)");
    }
    double Reflectivity(const CModel& model) {
        CWorkspace ws;
        return Calculate(model, sim.light, ws).reflected[0];
    }
};

} // namespace

TEST(PairModeOfConstants, TableOfScriptValues) {
    struct Case {
        int ms, m;
        EScattering scattering;
        EMatrixProduct product;
    };
    const Case cases[] = {
        {1, 1, EScattering::kKinematic, EMatrixProduct::kFull},
        {2, 0, EScattering::kNone, EMatrixProduct::kDiagonal},
        {3, 2, EScattering::kLayer, EMatrixProduct::kBlas},
        {4, 1, EScattering::kInteratomic, EMatrixProduct::kFull},
        // Values no constant has: the multiple-reflection pairing and full
        // products, as the pairing always treated them.
        {0, 5, EScattering::kLayer, EMatrixProduct::kFull},
        {7, -2, EScattering::kLayer, EMatrixProduct::kFull},
        // The internal value of the earlier pairing (benchmarks, comparisons).
        {3, -1, EScattering::kLayer, EMatrixProduct::kReference},
    };
    for (const Case& c : cases) {
        const CPairMode mode = PairModeOfConstants(c.ms, c.m);
        EXPECT_EQ(mode.scattering, c.scattering) << c.ms;
        EXPECT_EQ(mode.product, c.product) << c.m;
    }
}

// The model owns one clone per distinct atom; the slabs point to the clones.
TEST(FreezeModel, ClonesEachAtomOnce) {
    State s;
    const CModel model = FreezeModel(s.sim);
    ASSERT_EQ(model.atoms.size(), 2u);
    ASSERT_EQ(model.slabs.size(), 2);
    EXPECT_EQ(model.slabs[0].atoms[0], model.slabs[0].atoms[1]);
    EXPECT_NE(model.slabs[0].atoms[0], &s.iron);
    EXPECT_EQ(model.slabs[0].atoms[0], model.atoms[0].get());
    EXPECT_EQ(model.slabs[1].atoms[0], model.atoms[1].get());
    EXPECT_FALSE(model.callsFactorFunctions);
}

// Changing the state (atoms, slabs, texts, LMAX, light) after freezing does
// not change what the frozen model calculates.
TEST(FreezeModel, LaterChangesOfTheStateDoNotReachTheModel) {
    State s;
    const CModel model = FreezeModel(s.sim);
    const double before = s.Reflectivity(model);
    ASSERT_GT(before, 0.0);

    s.iron.f = Complex(60.0, -10.0);
    AddAtomToSlab(s.sim.slabs[1], &s.iron, Vec3{0.5, 0.5, 0.0});
    AssignText(s.sim.structure, "0");
    s.sim.LMAX = 3;
    s.sim.RefillCoefficientTable();
    EXPECT_EQ(s.Reflectivity(model), before);
    EXPECT_EQ(model.gaunt->Lmax(), 1);
    EXPECT_NE(s.Reflectivity(FreezeModel(s.sim)), before);
}

// Names are resolved when the model is frozen: to the first entry of the
// name, or -1.
TEST(FreezeModel, ResolvesNamesOfEveryText) {
    State s;
    CLayerSpec crystal;
    crystal.kind = kLayerCrystal;
    crystal.structure = MakeText("B,0");
    AddOrReplaceLayer(s.sim, "A", crystal);
    crystal.structure = MakeText("1,NOPE");
    AddOrReplaceLayer(s.sim, "B", crystal);
    AssignText(s.sim.structure, "2*(A),B");
    const CModel model = FreezeModel(s.sim);
    ASSERT_EQ(model.layers.size(), 2u);
    // Items in text order, a group followed by its contents.
    const std::vector<CStructureItem>& film = model.film.items;
    ASSERT_EQ(film.size(), 3u);
    ASSERT_EQ(film[0].kind, CStructureItem::Kind::kGroup);
    EXPECT_EQ(film[0].end, 2u);
    EXPECT_EQ(film[1].value, 0);                             // A
    EXPECT_EQ(film[2].value, 1);                             // B
    EXPECT_EQ(model.layers[0].structure.items[0].value, 1);  // B in A's text
    EXPECT_EQ(model.layers[1].structure.items[1].value, -1); // NOPE
}

// An atom whose factors come from a function marks the model.
TEST(FreezeModel, FactorFunctionsAreMarked) {
    State s;
    CScatteringFactorFunctionAtom function([](double, double) { return Vec2{10.0, 1.0}; });
    EXPECT_FALSE(FreezeModel(s.sim).callsFactorFunctions);
    AddAtomToSlab(s.sim.slabs[1], &function, Vec3{});
    EXPECT_TRUE(FreezeModel(s.sim).callsFactorFunctions);
}
