// Scans: one result of one frozen model at many light settings, returned as
// arrays (vovu.scan.Reflectivity, vovu.scan.Energies).
//
// Every point is an independent calculation: the light is copied from the
// base light, one setting is changed (the angle for a q_z, the energy), and
// Calculate (Calculation.h) runs on the model with a workspace.  No point
// reads what another wrote, so a pool of workers, each with a workspace of
// its own, may take the points in any order; today one workspace runs them
// one after another.
#pragma once

#include "results/Instrument.h"

class CLight;
class CModel;
class CWorkspace;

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
// from SpecularReflectivity at every resolution node.  Stops at the first
// node whose film cannot be evaluated and returns false (out then holds
// NaN where nothing was computed).  The instrument must pass
// CheckInstrument.
bool ReflectivityCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                       const double* q, int n, CWorkspace& ws, double* out);

// out[i] = scale * (reflected intensity of beam at energies[i]) + background.
// false as above.
bool EnergyCurve(const CModel& model, const CLight& base, const double* energies, int n, int beam,
                 double scale, double background, CWorkspace& ws, double* out);
