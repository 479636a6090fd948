// vovu.light: the incident light.
#include "script/api/SetupApi.h"

#include "base/Limits.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"

#include <string>

namespace tessarin::lua {

namespace {

// Angles may be any finite number of degrees.
int SetThetaPhi(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    double theta = CheckFiniteNumber(L, 1, "SetThetaPhi", "theta");
    double phi = CheckFiniteNumber(L, 2, "SetThetaPhi", "phi");
    Sim(L).light.SetThetaPhi(theta, phi);
    return 0;
}

// Returns the beam index of (H, K), or -1 when the reflection cannot be set.
int SetThetaPhiHKL(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    int h = CheckIntegerInRange(L, 1, "SetThetaPhiHKL", "H", -limits::kMaxBeamIndex,
                                limits::kMaxBeamIndex);
    int k = CheckIntegerInRange(L, 2, "SetThetaPhiHKL", "K", -limits::kMaxBeamIndex,
                                limits::kMaxBeamIndex);
    double l = CheckFiniteNumber(L, 3, "SetThetaPhiHKL", "L");
    double psi = CheckFiniteNumber(L, 4, "SetThetaPhiHKL", "psi");
    CSimulation& sim = Sim(L);
    lua_pushinteger(L, SetBraggIncidence(sim.light, sim.lattice, h, k, l, psi));
    return 1;
}

// SetPolarization(letter [, beam]): with a beam index the amplitudes and
// filter weights are taken in the scattering plane of that beam.  The index
// is checked before anything changes.
int SetPolarization(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    const char* letter = luaL_checkstring(L, 1);
    CSimulation& sim = Sim(L);
    const bool plane = lua_gettop(L) == 2;
    const int beam = plane ? CheckIndex(L, 2, sim.lattice.N) : 0;
    sim.light.SetPolarization(letter[0]);
    if (plane) sim.light.ApplyScatteringPlane(sim.lattice.g[beam]);
    return 0;
}

int SetFilter(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    Sim(L).light.SetFilter(luaL_checkstring(L, 1)[0]);
    return 0;
}

// The energy must be positive and within the range of X-ray work (see
// base/Limits.h), so k0 and its powers stay finite.
int SetEnergy(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    const double energy = CheckPositiveNumber(L, 1, "SetEnergy", "energy", "eV");
    if (energy < limits::kMinEnergy || energy > limits::kMaxEnergy) {
        const std::string rule = "from " + ArgumentValueText(limits::kMinEnergy) + " to " +
                                 ArgumentValueText(limits::kMaxEnergy) + " eV";
        RaiseArgumentError(L, "SetEnergy", "energy", rule.c_str(), energy);
    }
    Sim(L).light.SetEnergy(energy);
    return 0;
}

int GetKVector(lua_State* L) {
    const double* k = Sim(L).light.k;
    PushVec3(L, {k[0], k[1], k[2]});
    return 1;
}

} // namespace

void OpenLightApi(lua_State* L) {
    static const luaL_Reg light[] = {{"SetThetaPhi", SetThetaPhi},
                                     {"SetThetaPhiHKL", SetThetaPhiHKL},
                                     {"SetPolarization", SetPolarization},
                                     {"SetFilter", SetFilter},
                                     {"SetEnergy", SetEnergy},
                                     {"GetKVector", GetKVector},
                                     {nullptr, nullptr}};
    AddApiFunctions(L, "light", light);
}

} // namespace tessarin::lua
