// vovu.rl: the surface lattice and the beam set.
#include "script/api/SetupApi.h"

#include "base/Constants.h"
#include "base/Limits.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Fatal.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"

#include <cmath>
#include <string>

namespace tessarin::lua {

namespace {

// Set(A1, A2, A3z).  A fourth argument (an old way to choose beams) ends the
// program; a cell of zero area is refused as a script error, since no beam
// set can be built on it.
int Set(lua_State* L) {
    RefuseDuringCalculation(L, "set the lattice");
    if (lua_gettop(L) > 3)
        FatalToStdout("Error: You tried to call the function rl.Set with a fourth parameter. "
                      "This parameter is obsolete.\n"
                      "Use rl.AddReciprocalLatticeVector(H, K) to add one index or \n"
                      "Use rl.SetRadius(r) to add (h, k) indices in a certain radius\n");
    Vec2 a1 = CheckFiniteVec2(L, 1, "rl.Set", "A1");
    Vec2 a2 = CheckFiniteVec2(L, 2, "rl.Set", "A2");
    double a3z = CheckPositiveNumber(L, 3, "rl.Set", "A3z", "Angstrom");
    if (!Sim(L).lattice.SetLattice(a1, a2, a3z))
        return luaL_error(L,
                          "Error in rl.Set: the lattice vectors A1 and A2 span no cell (area %f)",
                          std::fabs(a1.x * a2.y - a2.x * a1.y));
    return 0;
}

int CheckBeamIndex(lua_State* L, int arg, const char* function, const char* name) {
    return CheckIntegerInRange(L, arg, function, name, -limits::kMaxBeamIndex,
                               limits::kMaxBeamIndex);
}

// A beam beyond the limit of the beam set is refused before it is added.
int AddReciprocalLatticeVector(lua_State* L) {
    RefuseDuringCalculation(L, "change the beam set");
    const char* function = "AddReciprocalLatticeVector";
    int h = CheckBeamIndex(L, 1, function, "H");
    int k = CheckBeamIndex(L, 2, function, "K");
    CReciprocalLattice& lattice = Sim(L).lattice;
    if (lattice.N >= limits::kMaxBeams)
        return luaL_error(L, "%s: the beam set already holds the limit of %d beams", function,
                          limits::kMaxBeams);
    lattice.AddBeam(h, k);
    return 0;
}

int SetReciprocalLatticeVector(lua_State* L) {
    RefuseDuringCalculation(L, "change the beam set");
    int h = CheckBeamIndex(L, 1, "SetReciprocalLatticeVector", "H");
    int k = CheckBeamIndex(L, 2, "SetReciprocalLatticeVector", "K");
    Sim(L).lattice.SetSingleBeam(h, k);
    return 0;
}

// SetRadius(r): a radius whose circle holds more beams than the limit is
// refused before the beam set changes (the generation stops at the limit).
int SetRadius(lua_State* L) {
    RefuseDuringCalculation(L, "change the beam set");
    double radius = CheckFiniteNumber(L, 1, "SetRadius", "radius");
    if (!Sim(L).lattice.SetRadius(radius, limits::kMaxBeams)) {
        const std::string rule = "small enough for at most " + std::to_string(limits::kMaxBeams) +
                                 " beams on this lattice";
        RaiseArgumentError(L, "SetRadius", "radius", rule.c_str(), radius);
    }
    return 0;
}

int GetN(lua_State* L) {
    lua_pushinteger(L, Sim(L).lattice.N);
    return 1;
}

int G(lua_State* L) {
    const CReciprocalLattice& lattice = Sim(L).lattice;
    int n = CheckIndex(L, 1, lattice.N);
    PushVec2(L, {lattice.g[n].re, lattice.g[n].im});
    return 1;
}

int B1(lua_State* L) {
    const Vec2 b = Sim(L).lattice.B1;
    PushVec3(L, {b.x, b.y, 0.0});
    return 1;
}

int B2(lua_State* L) {
    const Vec2 b = Sim(L).lattice.B2;
    PushVec3(L, {b.x, b.y, 0.0});
    return 1;
}

int B3(lua_State* L) {
    PushVec3(L, {0.0, 0.0, 2.0 * constants::kPi / Sim(L).lattice.A3z});
    return 1;
}

} // namespace

void OpenLatticeApi(lua_State* L) {
    static const luaL_Reg rl[] = {{"Set", Set},
                                  {"AddReciprocalLatticeVector", AddReciprocalLatticeVector},
                                  {"SetReciprocalLatticeVector", SetReciprocalLatticeVector},
                                  {"SetRadius", SetRadius},
                                  {"GetN", GetN},
                                  {"g", G},
                                  {"b1", B1},
                                  {"b2", B2},
                                  {"b3", B3},
                                  {nullptr, nullptr}};
    AddApiFunctions(L, "rl", rl);
}

} // namespace tessarin::lua
