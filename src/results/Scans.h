// Scans: one result of one frozen model at many light settings, returned as
// arrays (vovu.scan.Reflectivity, vovu.scan.Energies).
//
// Every point is an independent calculation: the light is copied from the
// base light, one setting is changed (the angle for a q_z, the energy), and
// Calculate (Calculation.h) runs on the model with a workspace.  No point
// reads what another wrote: the curves run the points on a thread pool, one
// workspace per worker and one result slot per point, so the results do not
// depend on the number of threads.  The first point runs alone first, so a
// film that cannot be built writes its message once.  Atoms that call script
// functions run on the pool too: the calls pass one at a time through the
// interpreter's gate (script/Callbacks.h), in an order that depends on the
// threads.
#pragma once

#include "results/Instrument.h"

class CLight;
class CModel;
class CThreadPool;
class CWorkspace;
class CWorkspaceSet;

// The specular reflectivity (reflected intensity of beam 0) at momentum
// transfer q (1/Angstrom) for the base light with theta = QzToTheta(|q|)
// (light from above; q beyond 2 k0 counts as 2 k0, normal incidence).
// q = 0, grazing incidence itself, gives 1, the limit of every film that
// reflects at all.  false when the film could not be evaluated (its
// messages written); *value is then NaN.
bool SpecularReflectivity(const CModel& model, const CLight& base, double q, CWorkspace& ws,
                          double* value);

// The reflected intensity of beam `beam` for the base light at energy (eV),
// angles unchanged.  false as above.
bool ReflectedAtEnergy(const CModel& model, const CLight& base, double energy, int beam,
                       CWorkspace& ws, double* value);

// out[i] = the measured curve of Instrument.h at q[i], i = 0 ... n-1, with R
// from SpecularReflectivity at every resolution node, the nodes on the pool
// (spaces: one workspace per worker, resized here).  Returns false when the
// film cannot be evaluated (out is then unspecified).  A CError of a point
// (e.g. a material outside its data) is rethrown.  The instrument must pass
// CheckInstrument.
bool ReflectivityCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                       const double* q, int n, CThreadPool& pool, CWorkspaceSet& spaces,
                       double* out);

// out[i] = the measured curve of Instrument.h at energies[i] (eV), M the
// reflected intensity of beam `beam` (ReflectedAtEnergy) at every energy
// node, the nodes on the pool.  The resolution is in eV (or relative to E);
// every node must lie above 0 eV (the caller checks).  The angles are fixed,
// so the footprint is one factor, F at sin alpha = |cos theta| of the base
// light (the glancing angle of the incident beam).  false as above; a CError
// of a point is rethrown.  The instrument must pass CheckInstrument.
bool EnergyCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                 const double* energies, int n, int beam, CThreadPool& pool, CWorkspaceSet& spaces,
                 double* out);
