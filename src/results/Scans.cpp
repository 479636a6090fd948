#include "results/Scans.h"

#include "base/Constants.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Calculation.h"
#include "setup/CLight.h"
#include "setup/ReflectionGeometry.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calculates light on the model; the reflected intensity of beam, or false.
bool Reflected(const CModel& model, const CLight& light, int beam, CWorkspace& ws, double* value) {
    const CResult result = Calculate(model, light, ws);
    *value = result.complete ? result.reflected[beam] : kNaN;
    return result.complete;
}

// point(j, ws) for j = 0 ... count-1: point 0 on the calling thread, then
// the others on the pool.
template <typename Point>
bool RunPoints(int count, CThreadPool& pool, CWorkspaceSet& spaces, Point point) {
    if (count <= 0) return true;
    spaces.Resize(pool.Threads());
    if (!point(0, spaces.At(0))) return false;
    return pool.Run(count - 1, [&](int j, int worker) { return point(j + 1, spaces.At(worker)); });
}

} // namespace

bool SpecularReflectivity(const CModel& model, const CLight& base, double q, CWorkspace& ws,
                          double* value) {
    q = std::fabs(q);
    if (q == 0.0) {
        *value = 1.0;
        return true;
    }
    double theta = 180.0;
    if (!QzToTheta(q, base.k0, &theta)) theta = 180.0;
    CLight light = base;
    light.SetThetaPhi(theta, base.phi);
    return Reflected(model, light, 0, ws, value);
}

bool ReflectedAtEnergy(const CModel& model, const CLight& base, double energy, int beam,
                       CWorkspace& ws, double* value) {
    CLight light = base;
    light.SetEnergy(energy);
    return Reflected(model, light, beam, ws, value);
}

bool ReflectivityCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                       const double* q, int n, CThreadPool& pool, CWorkspaceSet& spaces,
                       double* out) {
    bool ok = true;
    const double wavelength = 2.0 * constants::kPi / base.k0;
    InstrumentCurve(
        instrument, wavelength, q, n,
        [&](const double* nodes, int count, double* values) {
            ok = RunPoints(count, pool, spaces, [&](int j, CWorkspace& ws) {
                return SpecularReflectivity(model, base, nodes[j], ws, &values[j]);
            });
        },
        out);
    return ok;
}

bool EnergyCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                 const double* energies, int n, int beam, CThreadPool& pool, CWorkspaceSet& spaces,
                 double* out) {
    bool ok = true;
    const double fraction = FootprintFraction(instrument.footprint, std::fabs(base.k[2]) / base.k0);
    ConvolvedCurve(
        instrument, energies, n,
        [&](const double* nodes, int count, double* values) {
            ok = RunPoints(count, pool, spaces, [&](int j, CWorkspace& ws) {
                return ReflectedAtEnergy(model, base, nodes[j], beam, ws, &values[j]);
            });
        },
        [fraction](double) { return fraction; }, out);
    return ok;
}
