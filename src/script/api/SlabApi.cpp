// vovu.slab: slabs, named layers and the film structure string; and the
// global ExpandStructure.
#include "script/api/SetupApi.h"

#include "base/Limits.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"
#include "setup/Structure.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace tessarin::lua {

namespace {

// A structure text argument: a string without NUL characters (the text would
// end at the first one) and at most kMaxStructureLength characters long.
// Script errors name the function and the argument: "SetStructure:
// structure must not contain a NUL character (one is at position 3)".
CText CheckStructureText(lua_State* L, int arg, const char* function, const char* what) {
    size_t length = 0;
    const char* text = CheckText(L, arg, function, what, &length);
    if (length > kMaxStructureLength)
        luaL_error(L, "%s: %s must be at most %d characters long, got %I", function, what,
                   kMaxStructureLength, static_cast<lua_Integer>(length));
    return MakeText(text);
}

// AddSlabs(count, d): a count <= 0 adds nothing; the slab list holds at
// most limits::kMaxSlabs slabs, and a count beyond that is refused before
// anything is added.  d is 0 to limits::kMaxThickness.
int AddSlabs(lua_State* L) {
    RefuseDuringCalculation(L, "add slabs");
    const double count = std::trunc(CheckFiniteNumber(L, 1, "AddSlabs", "count"));
    const double d =
        CheckNumberInRange(L, 2, "AddSlabs", "thickness", 0.0, limits::kMaxThickness, "Angstrom");
    CSimulation& sim = Sim(L);
    const int room = limits::kMaxSlabs - sim.slabs.size();
    if (count > room) {
        const std::string rule = "at most " + std::to_string(room) +
                                 " (the slab list holds at most " +
                                 std::to_string(limits::kMaxSlabs) + " slabs)";
        RaiseArgumentError(L, "AddSlabs", "count", rule.c_str(), count);
    }
    tessarin::AddSlabs(sim, count > 0 ? static_cast<int>(count) : 0, d);
    return 0;
}

// AddAtom(slab, atom, position): a slab index outside the list is refused
// ("index out of range") before anything changes.
int AddAtom(lua_State* L) {
    RefuseDuringCalculation(L, "add atoms to slabs");
    CSimulation& sim = Sim(L);
    int slab = CheckIndex(L, 1, sim.slabs.size());
    CAtom* atom = CheckAtom(L, 2, "Second argument is not an atomtype");
    Vec3 position = CheckFiniteVec3(L, 3, "AddAtom", "position");
    AddAtomToSlab(sim.slabs[slab], atom, position);
    return 0;
}

int SetStructure(lua_State* L) {
    RefuseDuringCalculation(L, "set the structure");
    Sim(L).structure = CheckStructureText(L, 1, "SetStructure", "structure");
    return 0;
}

// (name, structure): a crystal or homogeneous entry of the named layer list.
int CreateNamedLayer(lua_State* L, LayerKind kind, const char* function) {
    RefuseDuringCalculation(L, "create a named layer");
    const char* name = luaL_checkstring(L, 1);
    CLayerSpec entry;
    entry.kind = kind;
    entry.structure = CheckStructureText(L, 2, function, "structure");
    AddOrReplaceLayer(Sim(L), name, entry);
    return 0;
}

int CreateCrystal(lua_State* L) {
    return CreateNamedLayer(L, kLayerCrystal, "CreateCrystal");
}

int CreateHom(lua_State* L) {
    return CreateNamedLayer(L, kLayerHomogeneous, "CreateHom");
}

// CreateInterface(name, top, bottom, thickness, slices, roughness): the
// thickness is 0 to limits::kMaxThickness, the slice count (truncated) 0 to
// limits::kMaxInterfaceSlices, the roughness finite (its sign does not
// matter).  Every number is checked before the entry changes.
int CreateInterface(lua_State* L) {
    RefuseDuringCalculation(L, "create a named layer");
    const char* function = "CreateInterface";
    const char* name = luaL_checkstring(L, 1);
    CLayerSpec entry;
    entry.kind = kLayerInterface;
    entry.structure = CheckStructureText(L, 2, function, "top structure");
    entry.bottomStructure = CheckStructureText(L, 3, function, "bottom structure");
    entry.thickness =
        CheckNumberInRange(L, 4, function, "thickness", 0.0, limits::kMaxThickness, "Angstrom");
    entry.slices = CheckIntegerInRange(L, 5, function, "slices", 0, limits::kMaxInterfaceSlices);
    entry.roughness = CheckFiniteNumber(L, 6, function, "roughness");
    AddOrReplaceLayer(Sim(L), name, entry);
    return 0;
}

int Clear(lua_State* L) {
    RefuseDuringCalculation(L, "clear the slabs");
    ClearSlabs(Sim(L));
    return 0;
}

// ExpandStructure(): the film structure string becomes its expansion, each
// slab index followed by a comma, and is printed with a line end.  When the
// text cannot be expanded the message of the fault has been written, the
// string stays as it was, and a script error is raised: an uncaught one ends
// the run with status 1, while a script that wants to go on can catch it
// with pcall.
int ExpandStructureApi(lua_State* L) {
    RefuseDuringCalculation(L, "expand the structure");
    CSimulation& sim = Sim(L);
    CVector<int> slabs;
    if (!ExpandStructure(TextOf(sim.structure), sim.slabs.size(), slabs, sim.messages))
        return luaL_error(L, "Error in ExpandStructure: the film structure could not be expanded");
    std::string text;
    for (int slab : slabs)
        text += std::to_string(slab) + ",";
    sim.structure = MakeText(text.c_str());
    std::printf("%s\n", text.c_str());
    return 0;
}

} // namespace

void OpenSlabApi(lua_State* L) {
    static const luaL_Reg slab[] = {{"AddSlabs", AddSlabs},
                                    {"AddAtom", AddAtom},
                                    {"SetStructure", SetStructure},
                                    {"CreateCrystal", CreateCrystal},
                                    {"CreateInterface", CreateInterface},
                                    {"CreateHom", CreateHom},
                                    {"Clear", Clear},
                                    {nullptr, nullptr}};
    static const luaL_Reg globals[] = {{"ExpandStructure", ExpandStructureApi}, {nullptr, nullptr}};
    AddApiFunctions(L, "slab", slab);
    AddGlobalFunctions(L, globals);
}

} // namespace tessarin::lua
