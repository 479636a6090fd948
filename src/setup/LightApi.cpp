// vovu.light: the incident light.
#include "setup/SetupApi.h"

#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"

namespace {

int SetThetaPhi(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    double theta = luaL_checknumber(L, 1);
    double phi = luaL_checknumber(L, 2);
    Sim().light.SetThetaPhi(theta, phi);
    return 0;
}

// Returns the beam index of (H, K), or -1 when the reflection cannot be set.
int SetThetaPhiHKL(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    int h = CheckTruncatedInt(L, 1);
    int k = CheckTruncatedInt(L, 2);
    double l = luaL_checknumber(L, 3);
    double psi = luaL_checknumber(L, 4);
    CSimulation& sim = Sim();
    lua_pushinteger(L, SetBraggIncidence(sim.light, sim.lattice, h, k, l, psi));
    return 1;
}

// SetPolarization(letter [, beam]): with a beam index the amplitudes and
// filter weights are taken in the scattering plane of that beam.  The index
// is checked before anything changes.
int SetPolarization(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    const char* letter = luaL_checkstring(L, 1);
    CSimulation& sim = Sim();
    const bool plane = lua_gettop(L) == 2;
    const int beam = plane ? CheckIndex(L, 2, sim.lattice.N) : 0;
    sim.light.SetPolarization(letter[0]);
    if (plane) sim.light.ApplyScatteringPlane(sim.lattice.g[beam]);
    return 0;
}

int SetFilter(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    Sim().light.SetFilter(luaL_checkstring(L, 1)[0]);
    return 0;
}

int SetEnergy(lua_State* L) {
    RefuseDuringCalculation(L, "change the light");
    Sim().light.SetEnergy(luaL_checknumber(L, 1));
    return 0;
}

int GetKVector(lua_State* L) {
    const double* k = Sim().light.k;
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
