// The builder: how structure texts become stacks, layer values, and how
// evaluation errors are reported.
#include "physics/engine_stack/FilmFixture.h"

#include "engine/BeamWaveVectors.h"
#include "engine/HomogeneousLayers.h"
#include "engine/SlabScattering.h"
#include "results/Fields.h"

#include "support/CollectedMessages.h"

#include <gtest/gtest.h>

using namespace tessarin;

using namespace film;

namespace {

void ExpectSame(const CScatterMatrix& a, const CScatterMatrix& b, double tolerance = 1e-15) {
    ASSERT_EQ(a.N, b.N);
    for (int i = 0; i < a.N; ++i)
        for (int j = 0; j < a.N; ++j) {
            EXPECT_LE(Modulus(a.Tf[i][j] - b.Tf[i][j]), tolerance) << i << "," << j;
            EXPECT_LE(Modulus(a.Rf[i][j] - b.Rf[i][j]), tolerance) << i << "," << j;
            EXPECT_LE(Modulus(a.Tb[i][j] - b.Tb[i][j]), tolerance) << i << "," << j;
            EXPECT_LE(Modulus(a.Rb[i][j] - b.Rb[i][j]), tolerance) << i << "," << j;
        }
}

std::unique_ptr<CScatterMatrix> Built(Film& f, const char* text) {
    f.Structure(text);
    return f.Run();
}

struct TwoSlabs : Film {
    TwoSlabs() {
        Plane(3.0, Atom(26.0, 3.5));
        Plane(2.0, Atom(8.0, 0.1));
        sim.lattice.AddBeam(1, 0);
        Glancing(20.0, false, 10.0);
    }
};

} // namespace

TEST(Builder, EmptyFilmIsTheIdentity) {
    TwoSlabs f;
    CScatterMatrix identity(4);
    identity.SetIdentity();
    ExpectSame(*Built(f, ""), identity, 0.0);
    EXPECT_EQ(f.T(0), 1.0);
    EXPECT_EQ(f.R(0), 0.0);
}

TEST(Builder, OneSlabIsThatSlabsShiftedMatrices) {
    TwoSlabs f;
    BeamWaveVectors beams;
    ComputeBeamWaveVectors(f.sim.light.k, f.sim.light.k0, f.sim.lattice.g.data(), f.sim.lattice.N,
                           &beams);
    CScatterMatrix slab(4);
    const CModel model = FreezeModel(f.sim);
    ComputeSlabMatrix(model, f.sim.light, model.slabs[1], 1.0, beams, &slab);
    const auto built = Built(f, "1");
    ExpectSame(*built, slab, 0.0);
    EXPECT_EQ(built->frontOffset, 1.0);
    EXPECT_EQ(built->backOffset, 1.0);
}

// Groups: repetition by doubling equals the written-out text; groups
// repeated fewer than once and empty groups contribute nothing; names stand
// for their finished matrices.
TEST(Builder, GroupsNamesAndEquivalentTexts) {
    const std::pair<const char*, const char*> same[] = {
        {"0,0*(1),0", "0,0"},       {"0*(1),0", "0"},          {"0,2*(),1", "0,1"},
        {"3*(0,1)", "0,1,0,1,0,1"}, {"(0,1),1", "0,1,1"},      {"2*(0,2*(1))", "0,1,1,0,1,1"},
        {"A,1", "0,1,1,1"},         {"B,B", "1,0,1,1,1,0,1,1"}};
    for (int ms : {kMsKinematic, kMsNone, kMsLayer}) {
        TwoSlabs f;
        f.sim.multipleScattering = ms;
        f.Crystal("A", "0,2*(1)");
        f.Crystal("B", "1,A");
        for (const auto& pair : same) {
            SCOPED_TRACE(std::string(pair.first) + " ms " + std::to_string(ms));
            const auto a = Built(f, pair.first);
            const auto b = Built(f, pair.second);
            ExpectSame(*a, *b, 1e-14);
        }
    }
}

// An evaluation error reports its specific message only (to the
// description's handler; nothing is printed) and the build reports failure;
// the general message is the script error of the caller.  A text that builds
// reports success.
TEST(Builder, ErrorsReportTheSpecificMessageAndFail) {
    const std::pair<const char*, const char*> cases[] = {
        {"0,MISSING", "Error: Variable MISSING not found\n"},
        {"0,7", "Error while parsing structure: Index 7 out of range\n"},
        {"0,2*(1,X)", "Error: Variable X not found\n"},
        {"H2", "Error: Building homogeneous slabs by using homogeneous slabs is not supported "
               "yet.\n"}};
    for (const auto& c : cases) {
        TwoSlabs f;
        if (std::string(c.first) == "H2") {
            f.Hom("H1", "0");
            f.Hom("H2", "H1");
        }
        f.Structure(c.first);
        CCollectedMessages messages;
        f.sim.messages = messages.Handler();
        testing::internal::CaptureStderr();
        const auto stack = f.Run();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(messages.text, c.second);
        EXPECT_FALSE(f.built) << c.first;
    }
    TwoSlabs good;
    good.Structure("0,2*(1,0)");
    good.Run();
    EXPECT_TRUE(good.built);
}

// Every slab the builder computes is numbered by its occurrence index: its
// position in the expanded text, a repeated group built once as its first
// repetition, names counting nothing, named texts numbered on their own.  The
// index is the layer index, and the field factor of that index (1.0 beyond
// the list) is the layer value; the INTERATOMIC routine prepares every atom
// with 1.0.
TEST(Builder, SlabsAreNumberedByOccurrenceIndex) {
    struct Case {
        const char* text;
        std::vector<int> indices;
    };
    // The named crystal A = "1,1" is built first, numbered on its own (0, 1).
    const Case cases[] = {
        {"0,0,(0,0,0)", {0, 1, 0, 1, 2, 3, 4}},
        {"0,3*(0,1),1", {0, 1, 0, 1, 2, 7}},
        {"2*(0,2*(1)),0", {0, 1, 0, 1, 6}},
        {"0,0*(1),1", {0, 1, 0, 1}},
        {"A,0", {0, 1, 0}},
    };
    const std::vector<double> factors = {0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625};
    for (int ms : {kMsLayer, kMsInteratomic})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " ms " + std::to_string(ms));
            Film f;
            std::vector<double> seen;
            std::vector<int> indices;
            CSimulation* sim = &f.sim;
            CAtom* atom = f.Keep(new CScatteringFactorFunctionAtom([&](double, double w) {
                seen.push_back(w);
                indices.push_back(sim->layerIndex);
                return Vec2{10.0, 1.0};
            }));
            f.Plane(3.0, atom);
            f.Plane(2.0, atom);
            f.Crystal("A", "1,1");
            f.sim.multipleScattering = ms;
            for (double v : factors)
                f.sim.fieldFactors.push_back(v);
            f.Structure(c.text);
            f.Run();
            EXPECT_EQ(indices, c.indices);
            std::vector<double> expected;
            for (int k : c.indices)
                expected.push_back(ms == kMsInteratomic
                                       ? 1.0
                                       : (k < static_cast<int>(factors.size()) ? factors[k] : 1.0));
            EXPECT_EQ(seen, expected);
        }
}

// The field calculation and the builder number alike: each slab the builder
// computes gets the field value of the entry of the expanded film it stands
// for, also inside repeated groups.
TEST(Builder, SlabsGetTheFieldValueOfTheEntryTheyStandFor) {
    Film f;
    std::vector<double> seen;
    std::vector<int> indices;
    CSimulation* sim = &f.sim;
    CAtom* atom = f.Keep(new CScatteringFactorFunctionAtom([&](double, double w) {
        seen.push_back(w);
        indices.push_back(sim->layerIndex);
        return Vec2{20.0 * w, 8.0};
    }));
    f.Plane(3.0, atom);
    f.Plane(2.0, f.Atom(26.0, 3.5));
    f.Structure("0,3*(0,1),1,2*(1,0)");
    f.Glancing(2.0);
    CVector<double> fields;
    {
        const CModel model = FreezeModel(f.sim);
        CWorkspace ws;
        ASSERT_TRUE(ComputeLayerFields(model, f.sim.light, ws, fields));
    }
    ASSERT_EQ(fields.size(), 12);     // 0, 0 1 0 1 0 1, 1, 1 0 1 0
    EXPECT_LT(fields[11], fields[0]); // absorbed on the way
    f.sim.fieldFactors = fields;
    seen.clear();
    indices.clear();
    f.Run();
    // Slab 0 occurs at 0, at 1 (the group, built once) and at 9 (the second
    // group, built once from its first repetition: entries 8 and 9).
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 9}));
    ASSERT_EQ(seen.size(), indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(seen[i], fields[indices[i]]) << indices[i];
}

TEST(Builder, NamedEntriesAreBuiltInListOrder) {
    TwoSlabs f;
    // LATER is still the zero matrix when EARLY is built.
    f.Crystal("EARLY", "LATER");
    f.Crystal("LATER", "0");
    f.Structure("EARLY");
    const auto stack = f.Run();
    EXPECT_EQ(f.T(0), 0.0);
    EXPECT_EQ(f.R(0), 0.0);
    const auto direct = Built(f, "LATER");
    const auto slab = Built(f, "0");
    ExpectSame(*direct, *slab, 0.0);
}
