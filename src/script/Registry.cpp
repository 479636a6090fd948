/*
 * Builds the interpreter. The run's context is attached to a fresh Lua state before anything else.
 * Then come the standard libraries and the vector types. Three read-only constant tables are made
 * by running generated Lua chunks. An empty vovu table of named sub-tables is created before the
 * subsystems' Open functions, which fill those sub-tables.
 */
#include "script/Registry.h"

#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"
#include "script/VectorTypes.h"
#include "script/api/AtomApi.h"
#include "script/api/DataApi.h"
#include "script/api/FitApi.h"
#include "script/api/IoApi.h"
#include "script/api/MpiApi.h"
#include "script/api/QueueApi.h"
#include "script/api/ResultsApi.h"
#include "script/api/SampleApi.h"
#include "script/api/ScanApi.h"
#include "script/api/ScanCurveApi.h"
#include "script/api/SetupApi.h"
#include "script/api/SimulationApi.h"

#include <cstdio>
#include <string>

namespace tessarin::lua {

namespace {

struct ConstantPair {
    const char* key;
    int value;
};

// Builds one read-only constant table by running a chunk such as
//   MS = setmetatable({}, {__index = {KINEMATIC={value=1,type="MS"},...},
//        __newindex = function(table, key, value) error("...") end,
//        __metatable = false});
// A failure is reported on standard error and registration goes on.
void BuildConstantTable(lua_State* L, const char* name, const ConstantPair* pairs) {
    std::string chunk = std::string(name) + " = setmetatable({}, {__index = {";
    // Each list ends with an empty key. For MS, the pair KINEMATIC,1 becomes
    // KINEMATIC={value=1,type="MS"}, so a script reads MS.KINEMATIC.value as 1.
    for (; pairs->key[0] != '\0'; ++pairs)
        chunk += std::string(pairs->key) + "={value=" + std::to_string(pairs->value) + ",type=\"" +
                 name + "\"},";
    // Every key lives in the __index table, so any assignment to the empty proxy reaches
    // __newindex. With __metatable = false, getmetatable returns false and setmetatable refuses to
    // replace it.
    chunk += "},__newindex = function(table, key, value) error(\"Attempt to modify read-only "
             "table\") end,__metatable = false});";
    // On a load or run failure the message is left on the stack; it is printed and popped so the
    // stack stays balanced for the next table.
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

void BuildConstantTables(lua_State* L) {
    static const ConstantPair ms[] = {
        {"KINEMATIC", 1}, {"NONE", 2}, {"LAYER", 3}, {"INTERATOMIC", 4}, {"", 0}};
    static const ConstantPair num[] = {
        {"FLOAT", 0}, {"DOUBLE", 1}, {"LONGDOUBLE", 3}, {"VOVU", 4}, {"", 0}};
    static const ConstantPair m[] = {{"DIAGONAL", 0}, {"FULL", 1}, {"BLAS", 2}, {"", 0}};
    BuildConstantTable(L, "MS", ms);
    BuildConstantTable(L, "NUM", num);
    BuildConstantTable(L, "M", m);
}

// The global vovu with its (so far empty) sub-tables; each subsystem then
// adds its functions.
void CreateVovuTable(lua_State* L) {
    // The vovu table stays on the stack while each sub-table is stored into it at index -2, then
    // it is popped into the global.
    lua_newtable(L);
    for (const char* name :
         {"light", "atom", "slab", "rl", "queue", "fit", "scan", "io", "data", "mpi"}) {
        lua_newtable(L);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "vovu");
}

} // namespace

lua_State* CreateInterpreter(ScriptContext& context) {
    lua_State* L = luaL_newstate();
    AttachContext(L, &context);
    context.lua = L;
    luaL_openlibs(L);
    OpenOCTableApi(L);
    OpenVectorTypes(L);
    BuildConstantTables(L);
    CreateVovuTable(L);
    OpenSimulationApi(L);
    OpenAtomApi(L);
    OpenLightApi(L);
    OpenLatticeApi(L);
    OpenSlabApi(L);
    OpenSampleApi(L);
    OpenFitApi(L);
    OpenDataApi(L);
    OpenResultsApi(L);
    OpenQueueApi(L);
    OpenScanApi(L);
    OpenScanCurveApi(L);
    OpenIoApi(L);
    OpenMpiApi(L);
    return L;
}

} // namespace tessarin::lua
