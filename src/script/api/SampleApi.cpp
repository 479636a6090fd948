// vovu.slab functions of samples: the substrate half-space, materials from a
// chemical formula and a mass density, Nevot-Croce roughness of the faces of
// homogeneous media (engine/HomogeneousLayers.h has the physics), and the
// optical constants of a homogeneous medium at the current energy.
#include "script/api/SampleApi.h"

#include "atoms/Materials.h"
#include "base/Complex.h"
#include "base/Constants.h"
#include "base/Error.h"
#include "base/Limits.h"
#include "engine/Builder.h"
#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "results/DepthProfile.h"
#include "script/ApiHelpers.h"
#include "script/ArrayArguments.h"
#include "script/CalculationGuard.h"
#include "script/ScriptContext.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::lua {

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

// Pushes delta, beta of the dielectric constant eps (eps = 1 - 2 delta +
// 2 i beta, atoms/Materials.h).
int PushOpticalConstants(lua_State* L, Complex eps) {
    lua_pushnumber(L, 0.5 * (1.0 - eps.re));
    lua_pushnumber(L, 0.5 * eps.im);
    return 2;
}

// The material of entry at the current energy, from its formula and density
// as the calculation takes it (LayerMedium: the energy of k0), so the values
// are the calculation's own.  A reading call: allowed during a calculation.
int MaterialConstants(lua_State* L, const CLayerSpec& entry, const char* name) {
    CMaterial material;
    std::string error;
    if (!MakeMaterial(TextOf(entry.formula), entry.density, &material, &error))
        return luaL_error(L, "Error in material %s: %s", name, error.c_str());
    const double energy = constants::kHcEvAngstrom * Sim(L).light.k0 / (2.0 * constants::kPi);
    COpticalConstants optics;
    if (!MaterialOpticalConstants(material, energy, &optics, &error))
        return luaL_error(L, "Error in material %s: %s", name, error.c_str());
    return PushOpticalConstants(L, optics.epsilon);
}

// GetOpticalConstants(name): delta, beta of the named homogeneous layer or
// material at the current energy: the medium the calculation itself uses
// (LayerMedium).  A homogeneous layer averages its atoms, which may call
// factor functions: that is a calculation.  A crystal or an interface has
// no single medium and is refused; so is a name not in the list.
int GetOpticalConstants(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const int entry = FindLayer(Sim(L), name);
    if (entry < 0)
        return luaL_argerror(L, 1, lua_pushfstring(L, "no layer or material named '%s'", name));
    const int kind = Sim(L).layers[entry].kind;
    if (kind == kLayerCrystal)
        return luaL_argerror(
            L, 1,
            lua_pushfstring(L, "'%s' is a crystal, not a homogeneous layer or material", name));
    if (kind == kLayerInterface)
        return luaL_argerror(
            L, 1,
            lua_pushfstring(L, "'%s' is a graded interface, not a homogeneous layer or material",
                            name));
    if (kind == kLayerMaterial) return MaterialConstants(L, Sim(L).layers[entry], name);
    CCalculationScope calculation(L, "run vovu.slab.GetOpticalConstants");
    Complex eps;
    bool ok;
    {
        const std::shared_ptr<const CModel> model = FrozenModel(Context(L));
        double thickness = 0.0;
        ok = LayerMedium(*model, Sim(L).light, model->layers[entry], &eps, &thickness);
    }
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    return PushOpticalConstants(L, eps);
}

// GetProfile(z): delta, beta and the electron density (e/Angstrom^3) of the
// current film at the depth z (Angstrom from its front face): three numbers
// for a number, three arrays for an array of depths
// (results/DepthProfile.h).  Averaging slabs calls factor functions: a
// calculation.
int GetProfile(lua_State* L) {
    std::vector<double> depths;
    const bool single = lua_type(L, 1) == LUA_TNUMBER;
    if (single) {
        depths.push_back(CheckFiniteNumber(L, 1, "GetProfile", "depth"));
    } else {
        if (!lua_istable(L, 1))
            return luaL_argerror(L, 1,
                                 lua_pushfstring(L, "depth or array of depths expected, got %s",
                                                 luaL_typename(L, 1)));
        depths = CheckNumberArray(L, 1);
        for (size_t i = 0; i < depths.size(); ++i)
            if (!std::isfinite(depths[i])) {
                const std::string name = "depth[" + std::to_string(i + 1) + "]";
                RaiseArgumentError(L, "GetProfile", name.c_str(), "a finite number", depths[i]);
            }
    }
    CCalculationScope calculation(L, "run vovu.slab.GetProfile");
    CDepthProfile profile;
    bool ok = false;
    std::string materialError; // a material outside its element data: a script error
    {
        const std::shared_ptr<const CModel> model = FrozenModel(Context(L));
        try {
            ok = BuildDepthProfile(*model, Sim(L).light, &profile);
        } catch (const CError& e) {
            materialError = e.Message();
            while (!materialError.empty() && materialError.back() == '\n')
                materialError.pop_back();
        }
    }
    if (!materialError.empty()) return luaL_error(L, "%s", materialError.c_str());
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    const double k0 = Sim(L).light.k0;
    std::vector<double> delta(depths.size()), beta(depths.size()), rho(depths.size());
    for (size_t i = 0; i < depths.size(); ++i)
        ProfileValues(profile.Epsilon(depths[i]), k0, &delta[i], &beta[i], &rho[i]);
    if (single) {
        lua_pushnumber(L, delta[0]);
        lua_pushnumber(L, beta[0]);
        lua_pushnumber(L, rho[0]);
        return 3;
    }
    PushNumberArray(L, delta);
    PushNumberArray(L, beta);
    PushNumberArray(L, rho);
    return 3;
}

} // namespace

void OpenSampleApi(lua_State* L) {
    static const luaL_Reg slab[] = {
        {"SetSubstrate", SetSubstrate}, {"CreateMaterial", CreateMaterial},
        {"SetRoughness", SetRoughness}, {"GetOpticalConstants", GetOpticalConstants},
        {"GetProfile", GetProfile},     {nullptr, nullptr}};
    AddApiFunctions(L, "slab", slab);
}

} // namespace tessarin::lua
