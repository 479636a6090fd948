// vovu.slab functions of samples: the substrate half-space, materials from a
// chemical formula and a mass density, Nevot-Croce roughness of the faces of
// homogeneous media (engine/HomogeneousLayers.h has the physics).
#include "script/api/SampleApi.h"

#include "atoms/Materials.h"
#include "base/Limits.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <string>

namespace {

// The named homogeneous layer or material at argument arg, or an argument
// error.
int CheckHomogeneousName(lua_State* L, int arg) {
    const char* name = luaL_checkstring(L, arg);
    const int entry = FindLayer(Sim(L), name);
    if (entry < 0 || !IsHomogeneousKind(Sim(L).layers[entry].kind))
        return luaL_argerror(
            L, arg, lua_pushfstring(L, "no homogeneous layer or material named '%s'", name));
    return entry;
}

// SetSubstrate(name): the named homogeneous layer or material fills the
// half-space behind the film.  SetSubstrate() (or nil) restores vacuum.
int SetSubstrate(lua_State* L) {
    RefuseDuringCalculation(L, "set the substrate");
    if (lua_isnoneornil(L, 1)) {
        Sim(L).substrate = CText();
        return 0;
    }
    CheckHomogeneousName(L, 1);
    Sim(L).substrate = MakeText(lua_tostring(L, 1));
    return 0;
}

// CreateMaterial(name, formula, density, thickness): a homogeneous named
// layer of the given thickness (Angstrom) whose medium comes from the
// formula and the mass density (g/cm^3) at the energy of each calculation.
int CreateMaterial(lua_State* L) {
    RefuseDuringCalculation(L, "create a named layer");
    const char* name = luaL_checkstring(L, 1);
    const char* formula = CheckText(L, 2, "CreateMaterial", "formula");
    const double density = luaL_checknumber(L, 3);
    const double thickness = CheckNumberInRange(L, 4, "CreateMaterial", "thickness", 0.0,
                                                limits::kMaxThickness, "Angstrom");
    CChemicalFormula parsed;
    std::string error;
    if (!ParseChemicalFormula(formula, &parsed, &error))
        return luaL_argerror(L, 2, lua_pushstring(L, error.c_str()));
    CMaterial material;
    if (!MakeMaterial(formula, density, &material, &error))
        return luaL_argerror(L, 3, lua_pushstring(L, error.c_str()));
    CLayerSpec entry;
    entry.kind = kLayerMaterial;
    entry.formula = MakeText(formula);
    entry.density = density;
    entry.thickness = thickness;
    AddOrReplaceLayer(Sim(L), name, entry);
    return 0;
}

// SetRoughness(name, sigma): Nevot-Croce roughness (Angstrom) of the front
// face of the named homogeneous layer or material; 0 makes it sharp.
int SetRoughness(lua_State* L) {
    RefuseDuringCalculation(L, "set a roughness");
    const int entry = CheckHomogeneousName(L, 1);
    const double sigma = CheckNumberInRange(L, 2, "SetRoughness", "roughness", 0.0,
                                            limits::kMaxThickness, "Angstrom");
    Sim(L).layers[entry].faceRoughness = sigma;
    return 0;
}

} // namespace

void OpenSampleApi(lua_State* L) {
    static const luaL_Reg slab[] = {{"SetSubstrate", SetSubstrate},
                                    {"CreateMaterial", CreateMaterial},
                                    {"SetRoughness", SetRoughness},
                                    {nullptr, nullptr}};
    AddApiFunctions(L, "slab", slab);
}
