/*
 * Script functions for results: Scatter calculates the light on a frozen model of the state and
 * stores the reflected and transmitted intensities in the simulation. The intensity getters read
 * what the last complete Scatter stored; the wave-vector getters, GetAbsorbance and ScatterAtom
 * compute their values from the state. OpenResultsApi registers all of them in the vovu table, and
 * GetAbsorbance also as a global.
 */
#include "script/api/ResultsApi.h"

#include "engine/Builder.h"
#include "engine/MemoryEstimate.h"
#include "engine/Model.h"
#include "results/Calculation.h"
#include "results/Intensities.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/ScriptContext.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"

#include <algorithm>
#include <memory>

namespace tessarin::lua {

namespace {

// Freezes the current state, calculates its light setting and stores the
// intensities in the state.  A film that cannot be built (specific message
// written) raises kCouldNotInterpret and leaves the intensities of the last
// calculation as they were, as does an error of a factor function.
int Scatter(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.Scatter");
    // Declared outside the inner block so the outcome survives after the model and result are
    // released.
    bool complete;
    {
        // The inner block ends the lifetimes of the model, light and result before luaL_error
        // below leaves the function.
        const std::shared_ptr<const CModel> frozen = FrozenModel(Context(L));
        const CModel& model = *frozen;
        const CLight light = Sim(L).light;
        // The memory budget is checked before Calculate, so an oversized film is refused before
        // any work is done.
        CheckMemoryBudget(Context(L), model, CalculationWorkspaceBytes(model), "vovu.Scatter");
        CResult result = Calculate(model, light, calculation.Workspace(), PublishLayerIndex(L));
        complete = result.complete;
        // Both vectors are copied together, so reflected and transmitted always come from the same
        // run.
        if (complete) {
            CSimulation& sim = Sim(L);
            sim.reflected = result.reflected;
            sim.transmitted = result.transmitted;
        }
    }
    if (!complete) return luaL_error(L, "%s", kCouldNotInterpret);
    return 0;
}

int GetReflectedIntensity(lua_State* L) {
    const CSimulation& sim = Sim(L);
    // The bound is the smaller of lattice.N and the stored count, so an index never reads past the
    // intensities. For example, with N = 5 and three stored values, the bound is 3.
    const int i = CheckIndex(L, 1, std::min<int>(sim.lattice.N, sim.reflected.size()));
    lua_pushnumber(L, sim.reflected[i]);
    return 1;
}

int GetTransmittedIntensity(lua_State* L) {
    const CSimulation& sim = Sim(L);
    const int i = CheckIndex(L, 1, std::min<int>(sim.lattice.N, sim.transmitted.size()));
    lua_pushnumber(L, sim.transmitted[i]);
    return 1;
}

int GetAbsorbance(lua_State* L) {
    lua_pushnumber(L, Absorbance(Sim(L)));
    return 1;
}

int GetReflectedKVector(lua_State* L) {
    const CSimulation& sim = Sim(L);
    // The true flag selects the reflected beam; GetTransmittedKVector passes false for the same
    // index.
    PushVec3(L, BeamKVector(sim, CheckIndex(L, 1, sim.lattice.N), true));
    return 1;
}

int GetTransmittedKVector(lua_State* L) {
    const CSimulation& sim = Sim(L);
    PushVec3(L, BeamKVector(sim, CheckIndex(L, 1, sim.lattice.N), false));
    return 1;
}

// ScatterAtom(atom, direction): the direction needs finite components and a
// length, as it is normalised.
int ScatterAtom(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.ScatterAtom");
    CAtom* atom = CheckAtom(L, 1, "First argument is not an atomtype");
    const Vec3 direction = CheckFiniteVec3(L, 2, "ScatterAtom", "direction");
    // The finite check has already run, so only an exactly zero vector reaches here; it has no
    // direction to normalise.
    if (direction.x == 0.0 && direction.y == 0.0 && direction.z == 0.0)
        RaiseArgumentError(L, "ScatterAtom", "direction", "a vector of length > 0", "(0, 0, 0)");
    lua_pushnumber(L, ScatterAtomIntensity(Sim(L), *atom, direction));
    return 1;
}

} // namespace

void OpenResultsApi(lua_State* L) {
    static const luaL_Reg vovu[] = {{"Scatter", Scatter},
                                    {"GetReflectedIntensity", GetReflectedIntensity},
                                    {"GetTransmittedIntensity", GetTransmittedIntensity},
                                    {"GetAbsorbance", GetAbsorbance},
                                    {"GetReflectedKVector", GetReflectedKVector},
                                    {"GetTransmittedKVector", GetTransmittedKVector},
                                    {"ScatterAtom", ScatterAtom},
                                    {nullptr, nullptr}};
    // GetAbsorbance is registered both here and in vovu, so scripts can call it with or without
    // the prefix.
    static const luaL_Reg globals[] = {{"GetAbsorbance", GetAbsorbance}, {nullptr, nullptr}};
    AddApiFunctions(L, nullptr, vovu);
    AddGlobalFunctions(L, globals);
}

} // namespace tessarin::lua
