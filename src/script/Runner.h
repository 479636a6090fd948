// The script runner: creates the interpreter, runs the script, reports.
#pragma once

namespace tessarin {
class CSimulation;
} // namespace tessarin

namespace tessarin::lua {

// Runs the Lua script at `path` on `simulation`; returns the exit status
// (0 when the script ran to its end, 1 after a load or run error).
int RunScript(const char* path, CSimulation& simulation);

} // namespace tessarin::lua
