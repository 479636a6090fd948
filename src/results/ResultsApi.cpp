/*
 * Exposes the film's results to scripts: Scatter builds the current state into a new scatter
 * matrix and stores the reflected and transmitted intensities in the simulation, and the getters
 * read those stored values or derive beam vectors from the simulation. OpenResultsApi registers
 * every function in the vovu table, and GetAbsorbance also as a global; each one is reached
 * through the boundary closure of ApiHelpers.
 */
#include "results/ResultsApi.h"

#include "engine/Builder.h"
#include "engine/ScatterMatrix.h"
#include "results/Intensities.h"
#include "script/ApiHelpers.h"
#include "script/ScriptContext.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"

#include <algorithm>

namespace {

// Builds the film of the current state into a new stack matrix (which
// replaces the previous one before it is built) and stores the intensities.
int Scatter(lua_State*) {
    CSimulation& sim = Sim();
    delete g_script.lastStack;
    // The pointer is cleared before the allocation so that, if new throws, no freed stack stays
    // referenced.
    g_script.lastStack = nullptr;
    g_script.lastStack = new CScatterMatrix(2 * sim.lattice.N);
    BuildScatterMatrix(sim, g_script.lastStack);
    ComputeIntensities(sim, *g_script.lastStack);
    return 0;
}

int GetReflectedIntensity(lua_State* L) {
    const CSimulation& sim = Sim();
    // The bound is the smaller of the lattice's N and the stored intensities, so before any
    // Scatter (an empty vector) every index fails with "index out of range"; indices are 0-based.
    const int i = CheckIndex(L, 1, std::min<int>(sim.lattice.N, sim.reflected.size()));
    lua_pushnumber(L, sim.reflected[i]);
    return 1;
}

int GetTransmittedIntensity(lua_State* L) {
    const CSimulation& sim = Sim();
    const int i = CheckIndex(L, 1, std::min<int>(sim.lattice.N, sim.transmitted.size()));
    lua_pushnumber(L, sim.transmitted[i]);
    return 1;
}

int GetAbsorbance(lua_State* L) {
    lua_pushnumber(L, Absorbance(Sim()));
    return 1;
}

int GetReflectedKVector(lua_State* L) {
    const CSimulation& sim = Sim();
    // The third argument selects the reflected beam here and the transmitted one below.
    PushVec3(L, BeamKVector(sim, CheckIndex(L, 1, sim.lattice.N), true));
    return 1;
}

int GetTransmittedKVector(lua_State* L) {
    const CSimulation& sim = Sim();
    PushVec3(L, BeamKVector(sim, CheckIndex(L, 1, sim.lattice.N), false));
    return 1;
}

int ScatterAtom(lua_State* L) {
    CAtom* atom = CheckAtom(L, 1, "First argument is not an atomtype");
    const Vec3 direction = CheckVec3(L, 2);
    lua_pushnumber(L, ScatterAtomIntensity(Sim(), *atom, direction));
    return 1;
}

} // namespace

void OpenResultsApi(lua_State* L) {
    // The tables are static because PushApiFunction keeps a pointer to each entry for as long as
    // the interpreter holds the closure; a null name puts the functions directly into vovu.
    static const luaL_Reg vovu[] = {{"Scatter", Scatter},
                                    {"GetReflectedIntensity", GetReflectedIntensity},
                                    {"GetTransmittedIntensity", GetTransmittedIntensity},
                                    {"GetAbsorbance", GetAbsorbance},
                                    {"GetReflectedKVector", GetReflectedKVector},
                                    {"GetTransmittedKVector", GetTransmittedKVector},
                                    {"ScatterAtom", ScatterAtom},
                                    {nullptr, nullptr}};
    static const luaL_Reg globals[] = {{"GetAbsorbance", GetAbsorbance}, {nullptr, nullptr}};
    AddApiFunctions(L, nullptr, vovu);
    AddGlobalFunctions(L, globals);
}
