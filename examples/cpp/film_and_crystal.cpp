// Two calculations with the tessarin library, written as a C++ program
// would: the specular reflectivity of a Fe/Si multilayer on silicon across
// q_z, and the Bragg rocking curve of a silicon crystal at its (004)
// reflection.  multilayer.lua and silicon_004.lua describe the same samples
// as scripts; they print the same numbers, to the last bit ("%.17g").
//
// Each sample is described in a CSimulation, frozen into a CModel and
// calculated with a light setting: a whole curve at once through a thread
// pool (ReflectivityCurve), or one point at a time in a workspace
// (Calculate).  Errors are thrown as CError; the library prints nothing.
#include <tessarin/tessarin.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace tessarin;

namespace {

// A homogeneous named layer of the material `formula` (density in g/cm^3,
// thickness in Angstrom, unused for a substrate) with the Nevot-Croce
// roughness (Angstrom) of its front face.
void AddMaterial(CSimulation& sim, const char* name, const char* formula, double density,
                 double thickness, double roughness) {
    CLayerSpec layer;
    layer.kind = kLayerMaterial;
    layer.formula = MakeText(formula);
    layer.density = density;
    layer.thickness = thickness;
    layer.faceRoughness = roughness;
    AddOrReplaceLayer(sim, name, layer);
}

// A description with the program's defaults (LMAX 1 and its Gaunt table).
CSimulation NewSample() {
    CSimulation sim;
    sim.LMAX = 1;
    sim.RefillCoefficientTable();
    return sim;
}

// Ten Fe/Si bilayers (20 and 29 Angstrom) on a silicon wafer at 8048 eV,
// sigma polarization, q_z = 0.02 ... 0.4 1/Angstrom.
void MultilayerReflectivity() {
    CSimulation sim = NewSample();
    sim.light.SetEnergy(8048.0); // eV
    AddMaterial(sim, "Fe", "Fe", 7.87, 20.0, 3.0);
    AddMaterial(sim, "Si", "Si", 2.33, 29.0, 4.0);
    AddMaterial(sim, "Wafer", "Si", 2.33, 0.0, 2.0);
    AssignText(sim.structure, "10*(Fe,Si)"); // front (top) first
    AssignText(sim.substrate, "Wafer");
    const CModel model = FreezeModel(sim);

    CLight light = sim.light;
    light.SetPolarization('S');
    std::vector<double> q;
    for (int i = 0; i <= 380; ++i)
        q.push_back(0.02 + 0.001 * i); // 1/Angstrom
    std::vector<double> reflectivity(q.size());
    CThreadPool pool(2);
    CWorkspaceSet spaces;
    if (!ReflectivityCurve(model, light, CInstrument(), q.data(), static_cast<int>(q.size()), pool,
                           spaces, reflectivity.data()))
        throw CError("the film could not be built\n");
    std::printf("multilayer: qz reflectivity\n");
    for (size_t i = 0; i < q.size(); ++i)
        std::printf("%.17g %.17g\n", q[i], reflectivity[i]);
}

// Silicon (004): planes a/4 apart, one atom per (a/sqrt 2)^2 cell, with the
// element's tabulated f1, f2; 65536 planes; glancing angles across the Bragg
// plateau at 8047.8 eV.
void SiliconBraggCurve() {
    CSimulation sim = NewSample();
    const double a = 5.431; // Angstrom
    sim.lattice.SetLattice(Vec2{a / std::sqrt(2.0), 0.0}, Vec2{0.0, a / std::sqrt(2.0)}, a / 4.0);
    sim.light.SetEnergy(8047.8);
    CFactorCache factors; // the atom's tabulated factors live here
    BuildElementFactors(factors, "Si", "Si", 0.0);
    const CScatteringFactorFileAtom silicon(&factors, "Si");
    AddSlabs(sim, 1, a / 4.0);
    AddAtomToSlab(sim.slabs[0], &silicon, Vec3{0.0, 0.0, 0.0});
    AssignText(sim.structure, "65536*(0)");
    const CModel model = FreezeModel(sim);

    CWorkspace workspace;
    CLight light = sim.light;
    const double centre = 34.5652, width = 0.00186; // degrees
    std::printf("silicon 004: glancing angle, reflected, transmitted\n");
    for (int i = -20; i <= 20; ++i) {
        const double glancing = centre + 0.2 * i * width;
        light.SetThetaPhi(90.0 - glancing, 0.0);
        const CResult result = Calculate(model, light, workspace);
        if (!result.complete) throw CError("the crystal could not be built\n");
        std::printf("%.17g %.17g %.17g\n", glancing, result.reflected[0], result.transmitted[0]);
    }
}

} // namespace

int main() {
    UseOneLibraryThread(); // OpenBLAS on one thread: the same bits as the program
    try {
        MultilayerReflectivity();
        SiliconBraggCurve();
    } catch (const CError& error) {
        std::fprintf(stderr, "film_and_crystal: %s", error.what());
        return 1;
    }
    return 0;
}
