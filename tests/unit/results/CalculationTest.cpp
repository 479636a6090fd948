// The calculation as a function: Calculate on models made in C++ (no
// interpreter), the reuse of one workspace, calculations on one model from
// two threads at once, two threads building and calculating models from
// descriptions of their own at once, and errors as values.
#include "results/Calculation.h"
#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"
#include "base/Constants.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "setup/CLight.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include "support/CollectedMessages.h"
#include "support/ExpectError.h"
#include "unit/results/RichFilm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tessarin;

namespace {

using cplx = std::complex<double>;

// A model assembled field by field: a square lattice of side a, one beam,
// one slab of thickness d holding one scalar atom of factor f, film "0".
CModel OnePlaneModel(double a, double d, Complex f, std::shared_ptr<const CAtom>& keep) {
    CModel model;
    model.lmax = 1;
    model.gaunt = CGauntTable::Make(1);
    model.lattice.SetLattice({a, 0.0}, {0.0, a}, a);
    keep = std::make_shared<CScatteringFactorAtom>(f);
    model.atoms.push_back(keep);
    CSlab slab;
    slab.thickness = d;
    slab.dL = {0.0, 0.0, d / 2};
    slab.dR = {0.0, 0.0, d / 2};
    slab.atoms.push_back(keep.get());
    slab.positions.push_back(Vec3{});
    model.slabs.push_back(slab);
    model.film = ParseModelText(model, "0");
    return model;
}

} // namespace

// One plane of scalar atoms, sigma light: with the single-scattering
// amplitude s = -2 pi i r_e f / (A kz), the atoms driven by the incident wave
// and the plane's own give Rf = s / (1 - s) and Tf = 1 / (1 - s) in the
// specular beam, so R = |s / (1 - s)|^2 and T = |1 / (1 - s)|^2.
TEST(Calculation, ModelMadeInCppGivesTheAtomicSheet) {
    std::shared_ptr<const CAtom> atom;
    const double a = 3.0;
    const Complex f(26.0, -3.5);
    const CModel model = OnePlaneModel(a, 3.0, f, atom);
    CWorkspace ws;
    for (double alpha : {0.5, 3.0, 30.0, 80.0}) {
        const CLight light = Incidence(90.0 - alpha, 8000.0);
        const CResult r = Calculate(model, light, ws);
        ASSERT_TRUE(r.complete);
        ASSERT_EQ(r.reflected.size(), 1);
        const double kz = light.k0 * std::sin(alpha * constants::kPi / 180.0);
        const cplx s = cplx(0, -2.0 * constants::kPi * constants::kElectronRadius) *
                       cplx(f.re, f.im) / (a * a * kz);
        EXPECT_NEAR(r.reflected[0], std::norm(s / (1.0 - s)), 1e-10 * std::norm(s)) << alpha;
        EXPECT_NEAR(r.transmitted[0], std::norm(1.0 / (1.0 - s)), 1e-12) << alpha;
    }
}

// The workspace is scratch: a calculation gives bit for bit what it gives
// in a fresh workspace (in this process), whatever ran in the workspace
// before (other models, other beam counts, other modes), and the model is
// not changed.
TEST(Calculation, ReusedWorkspaceGivesTheFreshResult) {
    for (int ms : {kMsKinematic, kMsNone, kMsLayer, kMsInteratomic}) {
        SCOPED_TRACE("MS " + std::to_string(ms));
        RichState rich(ms);
        const CModel model = FreezeModel(rich.sim);
        std::shared_ptr<const CAtom> atom;
        const CModel other = OnePlaneModel(2.5, 2.0, Complex(8.0, -1.0), atom);
        CWorkspace shared;
        for (double theta : {70.0, 85.0, 110.0}) {
            const CLight light = Incidence(theta);
            CWorkspace fresh;
            const CResult expected = Calculate(model, light, fresh);
            EXPECT_TRUE(expected.complete);
            ExpectIdentical(Calculate(model, light, shared), expected, "first");
            Calculate(other, Incidence(40.0), shared);
            ExpectIdentical(Calculate(model, light, shared), expected, "after another model");
            ExpectIdentical(Calculate(model, light, shared), expected, "again");
        }
    }
}

// Two threads calculate scans on one shared model, each with its own
// workspace, at the same time: every value equals the serial one.
TEST(Calculation, TwoThreadsOnOneModelGiveTheSerialResults) {
    for (int ms : {kMsLayer, kMsInteratomic, kMsKinematic}) {
        SCOPED_TRACE("MS " + std::to_string(ms));
        RichState rich(ms);
        const CModel model = FreezeModel(rich.sim);
        ASSERT_FALSE(model.callsFactorFunctions);
        // An angle and energy scan: the tabulated atom is looked up on both
        // sides of its edge, from both threads.
        std::vector<CLight> lights;
        for (int i = 0; i < 12; ++i)
            lights.push_back(Incidence(60.0 + 9.0 * i, 6950.0 + 10.0 * i));
        std::vector<CResult> serial;
        {
            CWorkspace ws;
            for (const CLight& light : lights)
                serial.push_back(Calculate(model, light, ws));
        }
        std::vector<CResult> byThread[2];
        auto scan = [&](int t) {
            CWorkspace ws;
            for (const CLight& light : lights)
                byThread[t].push_back(Calculate(model, light, ws));
        };
        std::thread first(scan, 0), second(scan, 1);
        first.join();
        second.join();
        for (int t = 0; t < 2; ++t) {
            ASSERT_EQ(byThread[t].size(), serial.size());
            for (size_t i = 0; i < serial.size(); ++i)
                ExpectIdentical(byThread[t][i], serial[i], t == 0 ? "thread 0" : "thread 1");
        }
    }
}

// Two threads at once each describe a sample of their own, freeze it and
// calculate, and both freeze one shared description too; each description's
// messages reach its own handler.  Every value equals the one calculated
// alone beforehand, bit for bit (one machine: threads must not change the
// arithmetic).  The ThreadSanitizer build runs this too (scripts/test --tsan).
TEST(Calculation, TwoThreadsBuildAndCalculateModelsFromDescriptions) {
    const int modes[2] = {kMsLayer, kMsInteratomic};
    std::vector<CLight> lights;
    for (int i = 0; i < 6; ++i)
        lights.push_back(Incidence(62.0 + 11.0 * i, 6960.0 + 15.0 * i));
    RichState shared(kMsLayer);
    // What one thread does, and records: its own sample, its own sample with
    // a name it lacks (a message, an incomplete result), the shared sample.
    struct CRun {
        std::vector<CResult> own, shared;
        CResult broken;
        std::string messages;
    };
    auto run = [&](int t, CRun& out) {
        RichState rich(modes[t]);
        CCollectedMessages messages;
        rich.sim.messages = messages.Handler();
        const CModel model = FreezeModel(rich.sim);
        const CModel sharedModel = FreezeModel(shared.sim);
        CWorkspace ws;
        for (const CLight& light : lights) {
            out.own.push_back(Calculate(model, light, ws));
            out.shared.push_back(Calculate(sharedModel, light, ws));
        }
        AssignText(rich.sim.structure, t == 0 ? "0,MISSING0" : "1,MISSING1");
        out.broken = Calculate(FreezeModel(rich.sim), lights[0], ws);
        out.messages = messages.text;
    };
    CRun alone[2], together[2];
    run(0, alone[0]);
    run(1, alone[1]);
    std::thread first(run, 0, std::ref(together[0])), second(run, 1, std::ref(together[1]));
    first.join();
    second.join();
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        ASSERT_EQ(together[t].own.size(), lights.size());
        for (size_t i = 0; i < lights.size(); ++i) {
            ExpectIdentical(together[t].own[i], alone[t].own[i], "own sample");
            ExpectIdentical(together[t].shared[i], alone[0].shared[i], "shared sample");
        }
        EXPECT_FALSE(together[t].broken.complete);
        EXPECT_EQ(together[t].messages,
                  "Error: Variable MISSING" + std::to_string(t) + " not found\n");
    }
}

// A condition the library cannot go on from is a CError the caller catches;
// the workspace is still good for the next calculation.
TEST(Calculation, ErrorsAreValuesAndTheWorkspaceStaysUsable) {
    CSimulation sim;
    sim.LMAX = 1;
    sim.RefillCoefficientTable();
    sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
    sim.light.SetEnergy(8000.0);
    AddSlabs(sim, 1, 3.0);
    CLayerSpec gap;
    gap.kind = kLayerHomogeneous;
    gap.structure = MakeText("0");
    AddOrReplaceLayer(sim, "GAP", gap);
    AssignText(sim.structure, "GAP");
    const CModel model = FreezeModel(sim);
    CWorkspace ws;
    // Exact grazing incidence: the Fresnel coefficients have no denominator.
    EXPECT_ERROR(Calculate(model, Incidence(90.0, 8000.0, 0.0), ws),
                 "^Stop, FATAL ERROR IN HOSLAB$");
    CWorkspace fresh;
    ExpectIdentical(Calculate(model, Incidence(80.0), ws), Calculate(model, Incidence(80.0), fresh),
                    "after the error");
}

// A structure that cannot be evaluated is reported in the result, after its
// specific message.
TEST(Calculation, StructureErrorsAreReportedInTheResult) {
    RichState rich(kMsLayer);
    AssignText(rich.sim.structure, "0,MISSING");
    CCollectedMessages messages;
    rich.sim.messages = messages.Handler();
    const CModel model = FreezeModel(rich.sim);
    CWorkspace ws;
    testing::internal::CaptureStderr();
    const CResult r = Calculate(model, Incidence(80.0), ws);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the library prints nothing";
    EXPECT_EQ(messages.text, "Error: Variable MISSING not found\n");
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.reflected.size(), 2);
}
