// The film most benchmarks share: a heavy and a light scatterer (fixed
// factors 26 - 3.5i and 8 - 0.1i) in two slabs, 3 A and 2 A thick, on a 3 A
// square lattice, at 8 keV.  The benchmark sets the structure, the beams and
// anything else it varies.  The slabs point at the atoms held here, so the
// object stays where it was made.
#pragma once

#include "atoms/IsotropicAtoms.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

using namespace tessarin;

struct CTwoAtomFilm {
    CSimulation sim;
    CScatteringFactorAtom heavy{Complex(26.0, -3.5)};
    CScatteringFactorAtom light{Complex(8.0, -0.1)};

    // radius 0 keeps the lattice's default beam set.
    explicit CTwoAtomFilm(int lmax, double radius = 0.0) {
        sim.LMAX = lmax;
        sim.RefillCoefficientTable();
        sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
        if (radius > 0.0) sim.lattice.SetRadius(radius);
        sim.light.SetEnergy(8000.0);
        AddSlabs(sim, 1, 3.0);
        AddSlabs(sim, 1, 2.0);
        AddAtomToSlab(sim.slabs[0], &heavy, Vec3{0.0, 0.0, 0.0});
        AddAtomToSlab(sim.slabs[1], &light, Vec3{1.5, 1.5, 0.0});
    }
    CTwoAtomFilm(const CTwoAtomFilm&) = delete;
    CTwoAtomFilm& operator=(const CTwoAtomFilm&) = delete;
};
