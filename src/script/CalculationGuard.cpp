#include "script/CalculationGuard.h"

#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"

void RefuseDuringCalculation(lua_State* L, const char* what) {
    if (g_script.calculationRunning) luaL_error(L, "cannot %s during a calculation", what);
}

CCalculationScope::CCalculationScope(lua_State* L, const char* what) {
    RefuseDuringCalculation(L, what);
    g_script.calculationRunning = true;
}

CCalculationScope::~CCalculationScope() {
    g_script.calculationRunning = false;
}
