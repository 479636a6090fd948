// CSlab: one two-dimensional periodic layer of atoms.
#pragma once

#include "base/CVector.h"
#include "base/Vec.h"

namespace tessarin {

class CAtom;

class CSlab {
public:
    double thickness = 0.0;      // Angstrom
    CVector<const CAtom*> atoms; // in the order added; not owned
    CVector<Vec3> positions;     // Angstrom, parallel to atoms
    Vec3 dL;                     // reference plane to front boundary: (0, 0, d/2)
    Vec3 dR;                     // reference plane to back boundary: (0, 0, d/2)
};

} // namespace tessarin
