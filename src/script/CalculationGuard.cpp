#include "script/CalculationGuard.h"

#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"

namespace tessarin::lua {

void RefuseDuringCalculation(lua_State* L, const char* what) {
    ScriptContext& context = Context(L);
    if (context.calculationRunning) luaL_error(L, "cannot %s during a calculation", what);
    // The caller is about to change what calculations read.
    MarkStateChanged(context);
}

CCalculationScope::CCalculationScope(lua_State* L, const char* what) : m_context(Context(L)) {
    // Starting a calculation changes nothing it reads: no MarkStateChanged.
    if (m_context.calculationRunning) luaL_error(L, "cannot %s during a calculation", what);
    m_context.calculationRunning = true;
}

CCalculationScope::~CCalculationScope() {
    m_context.calculationRunning = false;
}

CWorkspace& CCalculationScope::Workspace() {
    return m_context.workspace;
}

} // namespace tessarin::lua
