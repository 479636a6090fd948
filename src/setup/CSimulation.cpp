/*
 * Sets up the calculation state with the specular beam in place, replaces its Gaunt table on
 * request, and renders the state as a text report. StatusReport goes in a fixed order: light, beam
 * list, slabs, film structure, the named layers (one line each, by kind), the substrate, and then
 * the direct and reciprocal lattices. The lattices are printed by WriteLatticeLines.
 */
#include "setup/CSimulation.h"

#include "base/Constants.h"

#include <sstream>

namespace tessarin {

CSimulation::CSimulation() {
    // The lattice starts with N = 0. Adding (0, 0) here makes beam 0 the specular beam, whose rows
    // 0 and 1 are the only ones FillIncidentAmplitudes fills.
    lattice.AddBeam(0, 0);
}

void CSimulation::RefillCoefficientTable() {
    // The old table is not changed, only unreferenced here.
    gaunt = CGauntTable::Make(LMAX);
}

namespace {

// x, y and z each hold one coordinate of the three vectors, so each output line is one axis. For
// example, row 0 of A prints "A1.x = a1x", tab, "A2.x = a2x", tab, "A3.x = 0".
void WriteLatticeLines(std::ostream& out, const char* letter, const double x[3], const double y[3],
                       const double z[3]) {
    const double* rows[3] = {x, y, z};
    const char* axes = "xyz";
    for (int r = 0; r < 3; ++r) {
        for (int v = 0; v < 3; ++v) {
            out << letter << (v + 1) << '.' << axes[r] << " = " << rows[r][v];
            if (v < 2) out << '\t';
        }
        out << '\n';
    }
}

} // namespace

std::string CSimulation::StatusReport() const {
    std::ostringstream out;
    out << "---------- STATS ----------\n";
    out << "LMAX: " << LMAX << '\n';
    out << "light theta: " << light.theta << " deg  phi: " << light.phi << " deg  k0: " << light.k0
        << " 1/A\n";
    out << "Number of reciprocal lattice vectors = " << lattice.N << '\n';
    out << "Lattice vectors (H,K) : ";
    for (int n = 0; n < lattice.N; ++n)
        out << '(' << lattice.H[n] << ',' << lattice.K[n] << ") ";
    out << '\n';
    out << "Number of slabs = " << slabs.size() << '\n';
    out << "Number of atoms per slab=";
    for (const CSlab& slab : slabs)
        out << ' ' << slab.atoms.size();
    out << '\n';
    out << "film structure = \"" << TextOf(structure) << "\"\n";
    // layers and layerNames are parallel, so index n gives an entry and its name.
    for (int n = 0; n < layers.size(); ++n) {
        const CLayerSpec& layer = layers[n];
        out << "Slab " << TextOf(layerNames[n]) << " : ";
        switch (layer.kind) {
        case kLayerCrystal:
            out << "CRYSTAL crystal_structure = \"" << TextOf(layer.structure) << '"';
            break;
        case kLayerHomogeneous:
            out << "HOMOGENEOUS crystal_structure = \"" << TextOf(layer.structure) << '"';
            break;
        case kLayerMaterial:
            out << "MATERIAL formula = \"" << TextOf(layer.formula)
                << "\" density = " << layer.density << "g/cm3 thickness = " << layer.thickness
                << "A";
            break;
        case kLayerInterface:
            out << "INTERFACE cs_top = \"" << TextOf(layer.structure) << "\" cs_bottom = \""
                << TextOf(layer.bottomStructure) << "\" roughness = " << layer.roughness << "A"
                << " thickness = " << layer.thickness << "A";
            break;
        default:
            out << "UNKNOWN ";
        }
        if (IsHomogeneousKind(layer.kind) && layer.faceRoughness != 0.0)
            out << " roughness = " << layer.faceRoughness << "A";
        out << '\n';
    }
    // An empty substrate name stands for vacuum, so it gets no line.
    if (TextOf(substrate)[0] != '\0') out << "substrate = \"" << TextOf(substrate) << "\"\n";
    const CReciprocalLattice& l = lattice;
    const double ax[3] = {l.A1.x, l.A2.x, 0.0}, ay[3] = {l.A1.y, l.A2.y, 0.0},
                 az[3] = {0.0, 0.0, l.A3z};
    WriteLatticeLines(out, "A", ax, ay, az);
    const double bx[3] = {l.B1.x, l.B2.x, 0.0}, by[3] = {l.B1.y, l.B2.y, 0.0},
                 bz[3] = {0.0, 0.0, 2.0 * constants::kPi / l.A3z};
    WriteLatticeLines(out, "B", bx, by, bz);
    out << "---------------------------\n";
    return out.str();
}

} // namespace tessarin
