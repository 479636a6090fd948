// Heap allocations in the steady state of a scan: once a workspace has built
// a film at one light, building it again at other angles and energies
// allocates nothing (matrices, waves, lattice sums, scratch and the working
// copies of the atoms are all kept).  The program counts every operator new
// (bench/AllocationCounter.cpp is linked into this test alone).
#include "AllocationCounter.h"
#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"
#include "engine/Builder.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tessarin;

namespace {

struct Film {
    const char* name;
    int multipleScattering;
    int lmax;
    int beams;             // 1, or 5: (0,0), (+-1,0), (0,+-1)
    const char* structure; // slabs 0, 1; "CAP": a homogeneous layer of slab 1
    bool magnetic;         // slab 0 holds a tensor atom instead of a scalar one
    bool function;         // slab 1 holds an atom whose factor comes from a function
};

const Film kFilms[] = {
    {"layer_one_beam", kMsLayer, 1, 1, "50*(0,1)", false, false},
    {"layer_five_beams", kMsLayer, 2, 5, "20*(0,1)", true, false},
    // planes of one atom, 3 multipoles: solved in the atoms' multipoles
    {"layer_atom_planes", kMsLayer, 1, 5, "20*(0,1)", true, false},
    {"interatomic_lmax3", kMsInteratomic, 3, 5, "0", false, false},
    {"interatomic_film", kMsInteratomic, 2, 5, "CAP,10*(0,1),0", true, false},
    {"none_homogeneous", kMsNone, 1, 5, "CAP,5*(0,1)", false, true},
};

class SteadyState : public testing::TestWithParam<Film> {};

TEST_P(SteadyState, BuildingAgainAllocatesNothing) {
    const Film& film = GetParam();
    CScatteringFactorAtom heavy(Complex(26.0, -3.5));
    CScatteringFactorAtom light(Complex(8.0, -0.1));
    CMagneticAtom magnetic(Complex(20.0, -5.0), Complex(3.0, 1.0), 0.5, 0.7);
    CScatteringFactorFunctionAtom function([](double energy, double layerValue) {
        return Vec2{7.0 + 1e-4 * energy, layerValue};
    });
    CSimulation sim;
    sim.LMAX = film.lmax;
    sim.RefillCoefficientTable();
    sim.multipleScattering = film.multipleScattering;
    sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.2}, 3.0);
    if (film.beams == 5) {
        sim.lattice.AddBeam(1, 0);
        sim.lattice.AddBeam(-1, 0);
        sim.lattice.AddBeam(0, 1);
        sim.lattice.AddBeam(0, -1);
    }
    AddSlabs(sim, 1, 3.0);
    AddSlabs(sim, 1, 2.0);
    AddAtomToSlab(sim.slabs[0], film.magnetic ? static_cast<CAtom*>(&magnetic) : &heavy,
                  Vec3{0.0, 0.0, 0.0});
    AddAtomToSlab(sim.slabs[0], &light, Vec3{1.5, 1.5, 0.5});
    AddAtomToSlab(sim.slabs[1], film.function ? static_cast<CAtom*>(&function) : &light,
                  Vec3{1.5, 1.5, 0.0});
    CLayerSpec cap;
    cap.kind = kLayerHomogeneous;
    cap.structure = MakeText("4*(1)");
    AddOrReplaceLayer(sim, "CAP", cap);
    AssignText(sim.structure, film.structure);
    const CModel model = FreezeModel(sim);

    CWorkspace ws;
    CLight light0 = sim.light;
    light0.SetEnergy(8000.0);
    light0.SetThetaPhi(80.0, 10.0);
    ASSERT_TRUE(BuildFilm(model, light0, ws));
    for (int step = 1; step <= 6; ++step) {
        CLight next = sim.light;
        // Angles first, then energies: both change the waves and lattice sums.
        next.SetEnergy(step <= 3 ? 8000.0 : 8000.0 + 50.0 * step);
        next.SetThetaPhi(80.0 - 1.5 * step, 10.0);
        const long before = AllocationCount();
        const bool built = BuildFilm(model, next, ws);
        const long made = AllocationCount() - before;
        ASSERT_TRUE(built);
        EXPECT_EQ(made, 0) << film.name << ", step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Films, SteadyState, testing::ValuesIn(kFilms),
                         [](const testing::TestParamInfo<Film>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
