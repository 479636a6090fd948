#include "results/Scans.h"

#include "base/Constants.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "setup/CLight.h"
#include "setup/SpecularGeometry.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calculates light on the model; the reflected intensity of beam, or false.
bool Reflected(const CModel& model, const CLight& light, int beam, CWorkspace& ws, double* value) {
    const CResult result = Calculate(model, light, ws);
    *value = result.complete ? result.reflected[beam] : kNaN;
    return result.complete;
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
                       const double* q, int n, CWorkspace& ws, double* out) {
    bool ok = true;
    const double wavelength = 2.0 * constants::kPi / base.k0;
    InstrumentCurve(
        instrument, wavelength, q, n,
        [&](const double* nodes, int count, double* values) {
            for (int j = 0; j < count; ++j) {
                if (!ok) {
                    values[j] = kNaN;
                    continue;
                }
                ok = SpecularReflectivity(model, base, nodes[j], ws, &values[j]);
            }
        },
        out);
    return ok;
}

bool EnergyCurve(const CModel& model, const CLight& base, const double* energies, int n, int beam,
                 double scale, double background, CWorkspace& ws, double* out) {
    for (int i = 0; i < n; ++i) {
        double value;
        if (!ReflectedAtEnergy(model, base, energies[i], beam, ws, &value)) {
            for (int j = i; j < n; ++j)
                out[j] = kNaN;
            return false;
        }
        out[i] = scale * value + background;
    }
    return true;
}
