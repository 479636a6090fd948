// tessarin: X-ray reflection, transmission and diffraction of crystals,
// films and multilayers by the layer method, driven by a Lua script.

#include "base/LinearAlgebraLibrary.h"
#include "script/Mpi.h"
#include "script/Runner.h"
#include "script/StandardOutput.h"
#include "setup/CSimulation.h"

#include <cstdio>

using namespace tessarin;
using namespace tessarin::lua;

int main(int argc, char** argv) {
    // Output that cannot be written ends the run with status 1 (checked at exit).
    InstallStandardOutput();
    // Under an MPI launcher: one rank of many (script/Mpi.h).
    StartMpi(&argc, &argv);
    // The calculations run side by side on threads of their own.
    UseOneLibraryThread();
    int status;
    {
        CSimulation simulation;
        simulation.LMAX = 1;
        simulation.RefillCoefficientTable();
        if (argc != 2) {
            std::fprintf(stderr, "Tessarin Version 1.6\nUsage: tessarin luafile\n");
            status = 1;
        } else {
            status = RunScript(argv[1], simulation);
        }
    }
    std::fflush(stdout);
    return status;
}
