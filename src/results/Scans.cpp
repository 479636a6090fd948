/*
 * Evaluates scan points by copying the base light, changing the angle or the energy, and taking
 * the reflected intensity, for one polarization or as a sigma and pi mixture from one film build.
 * The two curves give the instrument code a callback that evaluates each batch of nodes through
 * RunPoints. RunPoints calculates node 0 on the calling thread and the rest on the pool, one
 * workspace per worker, and turns a library CError into a CScanPointError naming the owning point.
 */
#include "results/Scans.h"

#include "base/Error.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Calculation.h"
#include "results/Intensities.h"
#include "setup/CLight.h"
#include "setup/ReflectionGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The reflected intensity of beam for light on the model, or false.  With a
// mixed polarization the film is built once (the build does not depend on
// the incident amplitudes) and its intensities taken for sigma and for pi.
bool Reflected(const CModel& model, const CLight& light, const CInstrument& instrument, int beam,
               CWorkspace& ws, double* value) {
    // A single polarization needs one Calculate; an incomplete result stores NaN.
    if (!instrument.mixedPolarization) {
        const CResult result = Calculate(model, light, ws);
        *value = result.complete ? result.reflected[beam] : kNaN;
        return result.complete;
    }
    CLight sigma = light, pi = light;
    sigma.SetPolarization('S');
    pi.SetPolarization('P');
    // The sigma light builds the film into ws; the pi intensities are then taken from ws.stack of
    // that same build, so this call must come first and on the same workspace. For example, f =
    // 0.3, R_sigma = 0.5 and R_pi = 0.2 give 0.15 + 0.14 = 0.29.
    const CResult fromSigma = Calculate(model, sigma, ws);
    if (!fromSigma.complete) {
        *value = kNaN;
        return false;
    }
    CResult fromPi;
    ComputeIntensities(model, pi, ws.stack, ws, fromPi, ws.backEpsilon);
    const double f = instrument.sigmaFraction;
    *value = f * fromSigma.reflected[beam] + (1.0 - f) * fromPi.reflected[beam];
    return true;
}

// The library's message without its line end.
std::string Reason(const CError& error) {
    std::string text = error.Message();
    // Strips every trailing CR and LF, so "bad value\r\n" becomes "bad value".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// point(j, ws) for j = 0 ... count-1: point 0 on the calling thread, then
// the others on the pool.  A CError of node j becomes CScanPointError
// (element owners[j], the point, the node).
template <typename Point>
bool RunPoints(const double* x, const double* nodes, const int* owners, int count,
               CThreadPool& pool, CWorkspaceSet& spaces, Point point) {
    // An empty batch succeeds without touching the pool or the workspaces.
    if (count <= 0) return true;
    auto guarded = [&](int j, CWorkspace& ws) {
        try {
            return point(j, ws);
        } catch (const CError& error) {
            // j indexes the batch, and owners maps it to the scan element whose abscissa
            // x[element] is reported beside the node.
            const int element = owners[j];
            throw CScanPointError(element, x[element], nodes[j], Reason(error));
        }
    };
    spaces.Resize(pool.Threads());
    // Node 0 runs alone on workspace 0, so a film that cannot be built fails here before any
    // worker starts; the pool then takes the remaining count - 1 nodes, shifted by one.
    if (!guarded(0, spaces.At(0))) return false;
    return pool.Run(count - 1,
                    [&](int j, int worker) { return guarded(j + 1, spaces.At(worker)); });
}

} // namespace

double SmallestQ(double k0) {
    // For example, k0 = 4 1/Angstrom gives 8e-6 1/Angstrom.
    return 2.0 * k0 * kSmallestGlancingSine;
}

double CalculatedQ(double q, double k0) {
    // With k0 = 4: q = -0.05 gives 0.05, q = 0 gives 8e-6, and q = 10 gives 8.
    return std::min(std::max(std::fabs(q), SmallestQ(k0)), 2.0 * k0);
}

bool SpecularReflectivity(const CModel& model, const CLight& base, const CInstrument& instrument,
                          double q, CWorkspace& ws, double* value) {
    double theta = 180.0;
    // Theta falls back to 180 whenever the conversion fails, even if the failed call changed it.
    if (!QzToTheta(CalculatedQ(q, base.k0), base.k0, &theta)) theta = 180.0;
    CLight light = base;
    light.SetThetaPhi(theta, base.phi);
    return Reflected(model, light, instrument, 0, ws, value);
}

bool ReflectedAtEnergy(const CModel& model, const CLight& base, const CInstrument& instrument,
                       double energy, int beam, CWorkspace& ws, double* value) {
    CLight light = base;
    light.SetEnergy(energy);
    return Reflected(model, light, instrument, beam, ws, value);
}

bool ReflectivityCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                       const double* q, int n, CThreadPool& pool, CWorkspaceSet& spaces,
                       double* out) {
    bool ok = true;
    InstrumentCurve(
        instrument, base.k0, q, n,
        [&](const double* nodes, const int* owners, int count, double* values) {
            // ok keeps the outcome of the batch evaluation; a CScanPointError leaves through
            // InstrumentCurve instead.
            ok = RunPoints(q, nodes, owners, count, pool, spaces, [&](int j, CWorkspace& ws) {
                return SpecularReflectivity(model, base, instrument, nodes[j], ws, &values[j]);
            });
        },
        out);
    return ok;
}

bool EnergyCurve(const CModel& model, const CLight& base, const CInstrument& instrument,
                 const double* energies, int n, int beam, CThreadPool& pool, CWorkspaceSet& spaces,
                 double* out) {
    bool ok = true;
    // The angles stay fixed over an energy scan, so the footprint fraction is computed once from
    // |k_z| / k0 of the base light.
    const double fraction = FootprintFraction(instrument.footprint, std::fabs(base.k[2]) / base.k0);
    EnergyInstrumentCurve(
        instrument, fraction, energies, n,
        [&](const double* nodes, const int* owners, int count, double* values) {
            ok =
                RunPoints(energies, nodes, owners, count, pool, spaces, [&](int j, CWorkspace& ws) {
                    return ReflectedAtEnergy(model, base, instrument, nodes[j], beam, ws,
                                             &values[j]);
                });
        },
        out);
    return ok;
}

} // namespace tessarin
