// The working copies of a model's atoms: made once per atom and model, kept
// between slab occurrences and calculations, dropped for another model, and
// never kept for a model without identity; a build with kept copies gives
// the very matrices of a build in a fresh workspace.
#include "engine/AtomCopies.h"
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

struct State {
    CScatteringFactorAtom heavy{Complex(26.0, -3.5)};
    CMagneticAtom magnetic{Complex(20.0, -5.0), Complex(3.0, 1.0), 0.5, 0.7};
    CSimulation sim;
    State(int ms) {
        sim.LMAX = 2;
        sim.RefillCoefficientTable();
        sim.multipleScattering = ms;
        sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
        sim.lattice.AddBeam(1, 0);
        AddSlabs(sim, 2, 3.0);
        AddAtomToSlab(sim.slabs[0], &heavy, Vec3{0.0, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[0], &magnetic, Vec3{1.5, 1.5, 0.3});
        AddAtomToSlab(sim.slabs[1], &heavy, Vec3{1.0, 0.5, 0.0});
        AssignText(sim.structure, "10*(0,1),1");
    }
};

CLight Light(double thetaDeg, double energy) {
    CLight light;
    light.SetEnergy(energy);
    light.SetThetaPhi(thetaDeg, 20.0);
    return light;
}

bool SameMatrices(const CScatterMatrix& a, const CScatterMatrix& b) {
    if (a.N != b.N) return false;
    for (int i = 0; i < a.N; ++i)
        for (int j = 0; j < a.N; ++j)
            if (a.Tf[i][j] != b.Tf[i][j] || a.Rf[i][j] != b.Rf[i][j] || a.Tb[i][j] != b.Tb[i][j] ||
                a.Rb[i][j] != b.Rb[i][j])
                return false;
    return true;
}

} // namespace

TEST(AtomCopies, OneCopyPerAtomKeptWhileTheModelLives) {
    for (int ms : {kMsLayer, kMsInteratomic}) {
        SCOPED_TRACE("MS " + std::to_string(ms));
        State s(ms);
        const CModel model = FreezeModel(s.sim);
        CWorkspace kept;
        for (double theta : {70.0, 75.0, 80.0}) {
            ASSERT_TRUE(BuildFilm(model, Light(theta, 8000.0 + theta), kept));
            // Two distinct atoms in 21 slab occurrences.
            EXPECT_EQ(kept.slabShared.atoms.Made(), 2);
            // The kept copies, prepared anew, give what fresh clones give.
            CWorkspace fresh;
            ASSERT_TRUE(BuildFilm(model, Light(theta, 8000.0 + theta), fresh));
            EXPECT_TRUE(SameMatrices(kept.stack, fresh.stack));
        }

        // Another model (frozen again from the same state) gets copies of its
        // own atoms.
        {
            const CModel other = FreezeModel(s.sim);
            ASSERT_TRUE(BuildFilm(other, Light(70.0, 8000.0), kept));
            EXPECT_EQ(kept.slabShared.atoms.Made(), 4);
        }
        // A model made at the same address after the other one died is not
        // mistaken for it.
        {
            const CModel again = FreezeModel(s.sim);
            ASSERT_TRUE(BuildFilm(again, Light(70.0, 8000.0), kept));
            EXPECT_EQ(kept.slabShared.atoms.Made(), 6);
        }

        // A model without identity works on clones: nothing is kept.
        CModel anonymous = FreezeModel(s.sim);
        anonymous.identity.reset();
        const long made = kept.slabShared.atoms.Made();
        ASSERT_TRUE(BuildFilm(anonymous, Light(72.0, 8010.0), kept));
        EXPECT_EQ(kept.slabShared.atoms.Made(), made);
        CWorkspace fresh;
        ASSERT_TRUE(BuildFilm(model, Light(72.0, 8010.0), fresh));
        EXPECT_TRUE(SameMatrices(kept.stack, fresh.stack));
    }
}
