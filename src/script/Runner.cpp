/*
 * Runs one script. The environment settings are checked before any interpreter exists, so a bad
 * value ends the run with status 1 and nothing made. The file is then loaded and called under
 * protection. Every path after creation goes through Finish, which closes the interpreter and
 * clears the context's pointer to it.
 */
#include "script/Runner.h"

#include "base/Limits.h"
#include "parallel/ThreadPool.h"
#include "results/MemoryBudget.h"
#include "script/Callbacks.h"
#include "script/LuaHeaders.h"
#include "script/Registry.h"
#include "script/ScriptContext.h"
#include "script/StandardOutput.h"
#include "script/api/FitApi.h"
#include "setup/CSimulation.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessarin::lua {

namespace {

// The error value as text.  Values with no string form are named by type.
const char* ErrorText(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    if (text != nullptr) return text;
    // The pushed text stays on the stack above the error value until lua_close, so the returned
    // pointer remains valid for the fprintf that uses it.
    return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
}

int Finish(lua_State* L, ScriptContext& context, int status) {
    // The context outlives the state, so the script's objects are collected while it still exists;
    // lua is cleared so the context keeps no pointer to a closed state.
    lua_close(L);
    context.lua = nullptr;
    return status;
}

} // namespace

int RunScript(const char* path, CSimulation& simulation) {
    // The run's state; it outlives the interpreter, so callbacks never see
    // it gone.
    ScriptContext context;
    context.simulation = &simulation;
    // The library's warnings and build errors, as the program always wrote them.
    simulation.messages = [](const std::string& message) { std::fputs(message.c_str(), stderr); };
    // Unset, threads stays 0 (every core); set, it must parse as a whole number from 0 to
    // kMaxThreads or the run stops before the interpreter exists.
    if (const char* setting = std::getenv("TESSARIN_THREADS")) {
        if (!ParseThreadCount(setting, limits::kMaxThreads, &context.threads)) {
            std::fprintf(stderr,
                         "Error: TESSARIN_THREADS must be a whole number from 0 to %d, got '%s'\n",
                         limits::kMaxThreads, setting);
            return 1;
        }
    }
    context.memoryBudget = MachineMemoryBudget();
    if (const char* setting = std::getenv("TESSARIN_MEMORY_LIMIT")) {
        if (!ParseMemoryLimit(setting, &context.memoryBudget.bytes)) {
            std::fprintf(stderr,
                         "Error: TESSARIN_MEMORY_LIMIT must be a whole number of bytes > 0 with "
                         "an optional suffix K, M, G or T, got '%s'\n",
                         setting);
            return 1;
        }
        context.memoryBudget.source = "TESSARIN_MEMORY_LIMIT";
    }
    lua_State* L = CreateInterpreter(context);
    InstallErrorFunction(context.fit, L, kNoCallback);

    if (luaL_loadfile(L, path) != LUA_OK) {
        // Ends any unterminated line a script printed, so the error message starts on a line of
        // its own.
        EndStandardOutputLine();
        std::fprintf(stderr, "Error while loading the script: %s\n", ErrorText(L));
        return Finish(L, context, 1);
    }
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        EndStandardOutputLine();
        std::fprintf(stderr, "Error while executing the script: %s\n", ErrorText(L));
        return Finish(L, context, 1);
    }
    return Finish(L, context, 0);
}

} // namespace tessarin::lua
