#include "script/api/SimulationApi.h"

#include "base/Constants.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Fatal.h"
#include "setup/CSimulation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessarin::lua {

namespace {

// Reads a constant value of the table `name` into *target.  A value from
// another table (or a table without a type) is ignored without a message.
void ReadConstant(lua_State* L, const char* name, int* target) {
    RefuseDuringCalculation(L, "change the modes");
    lua_getfield(L, 1, "type");
    if (lua_isnil(L, -1)) return;
    const char* type = luaL_tolstring(L, -1, nullptr);
    if (std::strcmp(type, name) != 0) return;
    lua_getfield(L, 1, "value");
    *target = static_cast<int>(luaL_checkinteger(L, lua_gettop(L)));
}

int SetMultipleScattering(lua_State* L) {
    ReadConstant(L, "MS", &Sim(L).multipleScattering);
    return 0;
}

int SetNumericAccuracy(lua_State* L) {
    ReadConstant(L, "NUM", &Sim(L).numericPrecision);
    return 0;
}

int SetMatrixAccuracy(lua_State* L) {
    ReadConstant(L, "M", &Sim(L).matrixAccuracy);
    return 0;
}

// SetVolumeCorrection(flag): on when the truncated flag is not 0; NaN has no
// truth value and is refused.
int SetVolumeCorrection(lua_State* L) {
    RefuseDuringCalculation(L, "change the modes");
    const double flag = CheckNotNaN(L, 1, "SetVolumeCorrection", "flag");
    Sim(L).volumeCorrection = std::trunc(flag) != 0.0;
    return 0;
}

int PrintStatus(lua_State* L) {
    const std::string report = Sim(L).StatusReport();
    std::fflush(stdout);
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    return 0;
}

// A negative cut-off would leave the spherical-wave expansions empty and the
// coefficient table meaningless: it is refused like one above 7.
// NaN and infinities are refused as script errors before anything changes.
int SetLMAX(lua_State* L) {
    RefuseDuringCalculation(L, "change LMAX");
    CSimulation& sim = Sim(L);
    CheckFiniteNumber(L, 1, "SetLMAX", "LMAX");
    sim.LMAX = CheckTruncatedInt(L, 1);
    if (sim.LMAX > constants::kMaxLmax)
        Fatal("Error in SetLMAX: LMAX > 7. Table Denom in XMAT and table ELM does not support "
              "larger L");
    if (sim.LMAX < 0) Fatal("Error in SetLMAX: LMAX < 0. LMAX must be 0 to 7");
    sim.RefillCoefficientTable();
    return 0;
}

int GetLayerIndex(lua_State* L) {
    lua_pushinteger(L, Sim(L).layerIndex);
    return 1;
}

} // namespace

void OpenSimulationApi(lua_State* L) {
    static const luaL_Reg vovu[] = {{"SetVolumeCorrection", SetVolumeCorrection},
                                    {"SetMultipleScattering", SetMultipleScattering},
                                    {"SetNumericAccuracy", SetNumericAccuracy},
                                    {"SetMatrixAccuracy", SetMatrixAccuracy},
                                    {"PrintStatus", PrintStatus},
                                    {nullptr, nullptr}};
    static const luaL_Reg globals[] = {
        {"SetLMAX", SetLMAX}, {"GetLayerIndex", GetLayerIndex}, {nullptr, nullptr}};
    AddApiFunctions(L, nullptr, vovu);
    AddGlobalFunctions(L, globals);
}

} // namespace tessarin::lua
