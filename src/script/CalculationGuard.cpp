#include "script/CalculationGuard.h"

#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"

void RefuseDuringCalculation(lua_State* L, const char* what) {
    if (Context(L).calculationRunning) luaL_error(L, "cannot %s during a calculation", what);
}

CCalculationScope::CCalculationScope(lua_State* L, const char* what) : m_context(Context(L)) {
    RefuseDuringCalculation(L, what);
    m_context.calculationRunning = true;
}

CCalculationScope::~CCalculationScope() {
    m_context.calculationRunning = false;
}

CWorkspace& CCalculationScope::Workspace() {
    return m_context.workspace;
}
