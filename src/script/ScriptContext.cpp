#include "script/ScriptContext.h"

ScriptContext g_script;
