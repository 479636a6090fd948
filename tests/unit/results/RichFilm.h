// Test fixtures of the calculation: a film that uses every kind of piece,
// bitwise comparison of results, and light at a given incidence.
#pragma once

#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"
#include "base/Constants.h"
#include "results/Calculation.h"
#include "setup/CLight.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <gtest/gtest.h>

using namespace tessarin;

// A factor cache with one tabulated record "edge": f1, f2 across 7000 eV.
inline CFactorCache EdgeCache() {
    CFactorCache cache;
    CFactorData record;
    record.key = MakeText("edge");
    record.primary.nValues = 2;
    const double points[4][3] = {
        {6000.0, 20.0, 1.0}, {6990.0, 18.0, 1.5}, {7010.0, 19.0, 4.0}, {9000.0, 24.0, 3.0}};
    for (const auto& p : points) {
        CFactorPoint point;
        point.energy = p[0];
        point.values[0] = p[1];
        point.values[1] = p[2];
        record.primary.points.push_back(point);
    }
    cache.push_back(record);
    return cache;
}

// A film that uses every kind of piece: two slabs (a magnetic and a
// tabulated atom among their atoms), a crystal, a homogeneous layer and an
// interface, groups, two beams.
struct RichState {
    CSimulation sim;
    CScatteringFactorAtom heavy{Complex(26.0, -3.5)};
    CScatteringFactorAtom light{Complex(8.0, -0.1)};
    CMagneticAtom magnetic{Complex(20.0, -2.0), Complex(1.5, -0.5), 0.4, 0.2};
    CFactorCache cache = EdgeCache();
    CScatteringFactorFileAtom tabulated{&cache, "edge"};

    explicit RichState(int ms) {
        sim.LMAX = 2;
        sim.RefillCoefficientTable();
        sim.multipleScattering = ms;
        sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
        sim.lattice.AddBeam(1, 0);
        sim.light.SetEnergy(7000.0);
        AddSlabs(sim, 2, 3.0);
        AddAtomToSlab(sim.slabs[0], &heavy, Vec3{0.0, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[0], &magnetic, Vec3{1.5, 1.5, 0.3});
        AddAtomToSlab(sim.slabs[1], &light, Vec3{1.5, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[1], &tabulated, Vec3{0.0, 1.5, 0.5});
        CLayerSpec crystal;
        crystal.kind = kLayerCrystal;
        crystal.structure = MakeText("0,2*(1)");
        AddOrReplaceLayer(sim, "C", crystal);
        CLayerSpec hom;
        hom.kind = kLayerHomogeneous;
        hom.structure = MakeText("5*(1)");
        AddOrReplaceLayer(sim, "H", hom);
        CLayerSpec interface;
        interface.kind = kLayerInterface;
        interface.structure = MakeText("1");
        interface.bottomStructure = MakeText("0");
        interface.thickness = 6.0;
        interface.slices = 4;
        interface.roughness = 2.0;
        AddOrReplaceLayer(sim, "I", interface);
        AssignText(sim.structure, "0,3*(C,1),H,I,2*(0)");
    }
};

// Bitwise equality of two results.
inline void ExpectIdentical(const CResult& a, const CResult& b, const char* what) {
    ASSERT_EQ(a.reflected.size(), b.reflected.size()) << what;
    ASSERT_EQ(a.transmitted.size(), b.transmitted.size()) << what;
    for (int i = 0; i < a.reflected.size(); ++i) {
        EXPECT_EQ(a.reflected[i], b.reflected[i]) << what << " beam " << i;
        EXPECT_EQ(a.transmitted[i], b.transmitted[i]) << what << " beam " << i;
    }
    EXPECT_EQ(a.complete, b.complete) << what;
}

inline CLight Incidence(double thetaDeg, double energy = 7000.0, double phiDeg = 20.0) {
    CLight light;
    light.SetEnergy(energy);
    light.SetThetaPhi(thetaDeg, phiDeg);
    return light;
}
