// The memory estimates of engine/MemoryEstimate.h against the bytes a fresh
// workspace really holds at its peak while it calculates (every operator
// new counted, bench/AllocationCounter.cpp): never below, and at most a few
// times above, for films of every kind of piece and mode.
#include "engine/MemoryEstimate.h"
#include "AllocationCounter.h"
#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "results/Fields.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessarin;

namespace {

struct Film {
    const char* name;
    int multipleScattering;
    int lmax;
    double radius;         // of the beam set, 1/Angstrom (3 x 3.2 Angstrom cell)
    const char* structure; // slabs 0, 1; CAP homogeneous, XTAL crystal, FACE interface
    double roughness;      // Nevot-Croce sigma of CAP
};

const Film kFilms[] = {
    {"one_slab", kMsLayer, 1, 12.0, "0", 0.0},
    {"groups", kMsLayer, 2, 12.0, "0,20*(0,3*(1,0)),1", 0.0},
    {"named", kMsLayer, 1, 12.0, "CAP,XTAL,FACE,5*(XTAL,0)", 0.0},
    {"rough", kMsLayer, 1, 12.0, "CAP,10*(1,CAP),0", 3.0},
    {"kinematic", kMsKinematic, 1, 12.0, "10*(0,1)", 0.0},
    {"single_pass", kMsNone, 1, 12.0, "10*(0,1)", 0.0},
    {"interatomic", kMsInteratomic, 2, 8.0, "4*(0,1)", 0.0},
    {"interatomic_lmax4", kMsInteratomic, 4, 6.0, "0,1", 0.0},
    {"many_beams", kMsLayer, 1, 16.0, "3*(0,1)", 0.0},
    // planes of 63 multipoles per atom, more than the beams: solved in the waves
    {"layer_lmax7", kMsLayer, 7, 8.0, "2*(0,1)", 0.0},
};

// How far above the allocated bytes the estimate may lie.
constexpr double kMostAbove = 4.0;

class MemoryEstimate : public testing::TestWithParam<Film> {
protected:
    void SetUp() override {
        const Film& film = GetParam();
        sim.LMAX = film.lmax;
        sim.RefillCoefficientTable();
        sim.multipleScattering = film.multipleScattering;
        sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.2}, 3.0);
        ASSERT_TRUE(sim.lattice.SetRadius(film.radius));
        AddSlabs(sim, 1, 3.0);
        AddSlabs(sim, 1, 2.0);
        AddAtomToSlab(sim.slabs[0], &heavy, Vec3{0.0, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[0], &magnetic, Vec3{1.5, 1.5, 0.5});
        AddAtomToSlab(sim.slabs[1], &light, Vec3{1.5, 1.5, 0.0});
        AddLayer("CAP", kLayerHomogeneous, "4*(1)", film.roughness);
        AddLayer("XTAL", kLayerCrystal, "0,2*(1)");
        CLayerSpec face;
        face.kind = kLayerInterface;
        face.structure = MakeText("1");
        face.bottomStructure = MakeText("0");
        face.thickness = 4.0;
        face.slices = 3;
        face.roughness = 1.0;
        AddOrReplaceLayer(sim, "FACE", face);
        AssignText(sim.structure, film.structure);
        sim.light.SetEnergy(8000.0);
        sim.light.SetThetaPhi(160.0, 10.0);
    }
    void AddLayer(const char* name, int kind, const char* text, double roughness = 0.0) {
        CLayerSpec entry;
        entry.kind = kind;
        entry.structure = MakeText(text);
        entry.faceRoughness = roughness;
        AddOrReplaceLayer(sim, name, entry);
    }

    CScatteringFactorAtom heavy{Complex(26.0, -3.5)};
    CScatteringFactorAtom light{Complex(8.0, -0.1)};
    CMagneticAtom magnetic{Complex(20.0, -5.0), Complex(3.0, 1.0), 0.5, 0.7};
    CSimulation sim;
};

TEST_P(MemoryEstimate, CalculationLiesAboveWhatItAllocates) {
    const CModel model = FreezeModel(sim);
    ASSERT_GT(model.lattice.N, 20);
    long long peak = 0;
    {
        const long long before = LiveBytes();
        ResetPeakBytes();
        CWorkspace ws;
        const CResult result = Calculate(model, sim.light, ws);
        ASSERT_TRUE(result.complete);
        peak = PeakBytes() - before;
    }
    const double estimate = static_cast<double>(CalculationWorkspaceBytes(model));
    EXPECT_GE(estimate, peak) << GetParam().name << ", " << model.lattice.N << " beams";
    EXPECT_LE(estimate, kMostAbove * peak) << GetParam().name;
}

// The field calculation takes films of slabs only.
using FieldMemoryEstimate = MemoryEstimate;

TEST_P(FieldMemoryEstimate, FieldsLieAboveWhatTheyAllocate) {
    const CModel model = FreezeModel(sim);
    long long peak = 0;
    {
        const long long before = LiveBytes();
        ResetPeakBytes();
        CWorkspace ws;
        CVector<double> values;
        ASSERT_TRUE(ComputeLayerFields(model, sim.light, ws, values));
        peak = PeakBytes() - before;
    }
    const double estimate = static_cast<double>(FieldWorkspaceBytes(model));
    EXPECT_GE(estimate, peak) << GetParam().name;
    EXPECT_LE(estimate, kMostAbove * peak) << GetParam().name;
}

std::string FilmName(const testing::TestParamInfo<Film>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Films, MemoryEstimate, testing::ValuesIn(kFilms), FilmName);

const Film kSlabFilms[] = {kFilms[0], kFilms[1], kFilms[4], kFilms[5],
                           kFilms[6], kFilms[7], kFilms[8]};

INSTANTIATE_TEST_SUITE_P(Films, FieldMemoryEstimate, testing::ValuesIn(kSlabFilms), FilmName);

} // namespace
