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
//
// Small angles.  The beams' normal wave numbers are formed from the in-plane
// ones, kz^2 = k0^2 - |Q|^2, which leaves kz about 1e-8 k0 of rounding: below
// that no calculation can resolve the angle.  A reflectivity scan therefore
// takes every q_z (point or resolution node) at |q_z| (a node below 0 stands
// for the same curve on the other side of grazing incidence), at least at
// the smallest q_z of SmallestQ (glancing angle 1e-6 rad, where the rounding
// of kz is 2e-4 of it and R differs from its limit 1 at grazing incidence by
// 4 kz Re(1/kz') (kz' in the first medium: about 1e-5 for Si at 8 keV)),
// and beyond 2 k0 at normal incidence.
//
// A point that cannot be calculated (the library throws CError: a Fresnel
// denominator that vanishes, a material at an energy without element data)
// ends the scan with CScanPointError, naming the point; the script turns it
// into a script error.
#pragma once

#include "results/Instrument.h"

#include <stdexcept>
#include <string>

namespace tessarin {

class CLight;
class CModel;
class CThreadPool;
class CWorkspace;
class CWorkspaceSet;

// The sine of the smallest glancing angle a reflectivity scan calculates.
constexpr double kSmallestGlancingSine = 1e-6;

// The smallest q_z (1/Angstrom) a reflectivity scan calculates at vacuum wave
// number k0 (1/Angstrom): 2 k0 kSmallestGlancingSine.
double SmallestQ(double k0);

// The q_z a reflectivity scan calculates for q: |q|, at least SmallestQ(k0),
// at most 2 k0.
double CalculatedQ(double q, double k0);

// A scan point whose calculation failed.
class CScanPointError : public std::runtime_error {
public:
    CScanPointError(int element, double point, double node, std::string reason)
        : std::runtime_error(reason), element(element), point(point), node(node),
          reason(std::move(reason)) {}

    int element;        // 0-based index in the scan's array
    double point;       // its abscissa as given (q_z in 1/Angstrom, or eV)
    double node;        // the abscissa calculated: the point or one of its resolution nodes
    std::string reason; // the library's message, without a line end
};

// The specular reflectivity (reflected intensity of beam 0) at momentum
// transfer CalculatedQ(q) for the base light with theta = QzToTheta (light
// from above), of the light's own polarization or of the instrument's
// mixture (Instrument.h): M = f R_sigma + (1 - f) R_pi from one build.
// false when the film could not be evaluated (its messages written);
// *value is then NaN.  A CError of the library is thrown on.
bool SpecularReflectivity(const CModel& model, const CLight& base, const CInstrument& instrument,
                          double q, CWorkspace& ws, double* value);

// The reflected intensity of beam `beam` for the base light at energy (eV),
// angles unchanged, polarized as above.  false as above.
bool ReflectedAtEnergy(const CModel& model, const CLight& base, const CInstrument& instrument,
                       double energy, int beam, CWorkspace& ws, double* value);

// out[i] = the measured curve of Instrument.h at q[i], i = 0 ... n-1, with R
// from SpecularReflectivity at every resolution node, the nodes on the pool
// (spaces: one workspace per worker, resized here).  Returns false when the
// film cannot be evaluated (out is then unspecified).  A point that cannot
// be calculated throws CScanPointError (the lowest failing node in the
// order element, node).  The instrument must pass CheckInstrument.
bool ReflectivityCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                       const double* q, int n, CThreadPool& pool, CWorkspaceSet& spaces,
                       double* out);

// out[i] = the measured curve of Instrument.h at energies[i] (eV), M the
// reflected intensity of beam `beam` (ReflectedAtEnergy) at every energy
// node, the nodes on the pool.  The resolution is in eV (or relative to E);
// every node must lie within the energies a light accepts (the caller
// checks).  The angles are fixed, so the footprint is one factor, F at
// sin alpha = |cos theta| of the base light (the glancing angle of the
// incident beam).  false and CScanPointError as above.  The instrument must
// pass CheckInstrument.
bool EnergyCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                 const double* energies, int n, int beam, CThreadPool& pool, CWorkspaceSet& spaces,
                 double* out);

} // namespace tessarin
