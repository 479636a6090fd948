#include "fit/CFit.h"

#include "script/ScriptContext.h"

double CLuaFit::Evaluate(const CVector<CFitVariable>& fitVariables) {
    CVector<double> values;
    for (const CFitVariable& variable : fitVariables)
        values.push_back(variable.value);
    return CallScalarErrorFunction(g_script.lua, errorFunction, values.data(), values.size());
}
