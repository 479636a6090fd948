// vovu.scan.Reflectivity(qz, options) and vovu.scan.Energies(energies,
// options): scans of the current state on its frozen model
// (results/Scans.h), the points on the run's thread pool, returned as
// arrays.  They leave the state, its stored intensities and its layer index
// untouched.  Both are calculations (CCalculationScope): a factor function
// cannot start one, and nothing may change the state while they run.
//
// Options are a table of named fields; an unknown name is an error, so a
// misspelt option is never silently ignored.
#include "script/api/ScanCurveApi.h"

#include "engine/Builder.h"
#include "engine/MemoryEstimate.h"
#include "engine/Model.h"
#include "results/Instrument.h"
#include "results/Scans.h"
#include "script/ApiHelpers.h"
#include "script/ArrayArguments.h"
#include "script/CalculationGuard.h"
#include "script/ScriptContext.h"
#include "setup/CSimulation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOptions = 2; // argument number of the options table

[[noreturn]] void OptionError(lua_State* L, const char* name, const char* reason) {
    luaL_argerror(L, kOptions, lua_pushfstring(L, "option '%s' %s", name, reason));
    std::abort(); // not reached: luaL_argerror does not return
}

// The option value on top of the stack as a finite number.
double OptionNumber(lua_State* L, const char* name) {
    int isNumber = 0;
    const double value = lua_tonumberx(L, -1, &isNumber);
    if (!isNumber) OptionError(L, name, "must be a number");
    if (!std::isfinite(value)) OptionError(L, name, "must be finite");
    return value;
}

double OptionNonNegative(lua_State* L, const char* name) {
    const double value = OptionNumber(L, name);
    if (value < 0.0) OptionError(L, name, "must be >= 0");
    return value;
}

// The polarization letter on top of the stack, upper case.
char OptionPolarization(lua_State* L) {
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    const char letter =
        text ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))) : '\0';
    if (!text || text[0] == '\0' || text[1] != '\0' || std::strchr("SPLR", letter) == nullptr)
        OptionError(L, "polarization", "must be one of \"S\", \"P\", \"L\", \"R\"");
    return letter;
}

// footprint = {beam_height = h, sample_length = L, profile = "uniform" or
// "gaussian"} or {h, L} (mm).
CFootprint OptionFootprint(lua_State* L) {
    if (!lua_istable(L, -1)) OptionError(L, "footprint", "must be a table");
    CFootprint footprint;
    const int table = lua_gettop(L);
    const char* fields[2] = {"beam_height", "sample_length"};
    double* targets[2] = {&footprint.beamHeight, &footprint.sampleLength};
    for (int i = 0; i < 2; ++i) {
        lua_getfield(L, table, fields[i]);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_rawgeti(L, table, i + 1);
        }
        if (lua_isnil(L, -1))
            luaL_argerror(L, kOptions,
                          lua_pushfstring(L, "option 'footprint' needs %s (mm)", fields[i]));
        int isNumber = 0;
        *targets[i] = lua_tonumberx(L, -1, &isNumber);
        if (!isNumber || !std::isfinite(*targets[i]) || *targets[i] <= 0.0)
            luaL_argerror(
                L, kOptions,
                lua_pushfstring(L, "option 'footprint': %s must be a number > 0 (mm)", fields[i]));
        lua_pop(L, 1);
    }
    lua_getfield(L, table, "profile");
    if (!lua_isnil(L, -1)) {
        const char* profile = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        if (std::strcmp(profile, "gaussian") == 0)
            footprint.profile = EBeamProfile::kGaussian;
        else if (std::strcmp(profile, "uniform") != 0)
            luaL_argerror(L, kOptions,
                          "option 'footprint': profile must be \"uniform\" or \"gaussian\"");
    }
    lua_pop(L, 1);
    return footprint;
}

struct CScanOptions {
    CInstrument instrument;
    char polarization = '\0'; // '\0': the light's own
    int beam = 0;
    bool absolute = false, relative = false;
};

// Reads the options table at argument 2 (absent or nil: defaults).  allowed
// lists the names this scan takes; of the two resolution forms a scan takes
// one pair of names (q or energy), which fill the same instrument fields.
CScanOptions ReadOptions(lua_State* L, const std::vector<std::string>& allowed, int beams) {
    CScanOptions options;
    std::string absoluteName = "resolution", relativeName = "relative_resolution";
    for (const std::string& a : allowed)
        if (a == "energy_resolution") {
            absoluteName = "energy_resolution";
            relativeName = "relative_energy_resolution";
        }
    if (lua_isnoneornil(L, kOptions)) return options;
    luaL_checktype(L, kOptions, LUA_TTABLE);
    lua_pushnil(L);
    while (lua_next(L, kOptions) != 0) {
        if (lua_type(L, -2) != LUA_TSTRING)
            luaL_argerror(L, kOptions, "options must be named fields");
        const std::string name = lua_tostring(L, -2);
        bool known = false;
        for (const std::string& a : allowed)
            known = known || a == name;
        if (!known)
            luaL_argerror(L, kOptions, lua_pushfstring(L, "unknown option '%s'", name.c_str()));
        CInstrument& in = options.instrument;
        if (name == "polarization") {
            options.polarization = OptionPolarization(L);
        } else if (name == "resolution" || name == "energy_resolution") {
            in.resolution.sigma = OptionNonNegative(L, name.c_str());
            options.absolute = true;
        } else if (name == "relative_resolution" || name == "relative_energy_resolution") {
            in.resolution.sigma = OptionNonNegative(L, name.c_str());
            in.resolution.relative = true;
            options.relative = true;
        } else if (name == "resolution_points") {
            const double points = OptionNumber(L, "resolution_points");
            if (points < 1.0 || points > 10001.0 || points != std::floor(points))
                OptionError(L, "resolution_points", "must be a whole number from 1 to 10001");
            in.resolution.points = static_cast<int>(points);
        } else if (name == "resolution_range") {
            in.resolution.range = OptionNumber(L, "resolution_range");
            if (!(in.resolution.range > 0.0))
                OptionError(L, "resolution_range", "must be > 0 (standard deviations)");
        } else if (name == "footprint") {
            in.footprint = OptionFootprint(L);
        } else if (name == "background") {
            in.background = OptionNumber(L, "background");
        } else if (name == "scale") {
            in.scale = OptionNumber(L, "scale");
        } else if (name == "beam") {
            const double beam = OptionNumber(L, "beam");
            if (!(beam >= 0.0 && beam < beams)) OptionError(L, "beam", "index out of range");
            options.beam = static_cast<int>(beam);
        }
        lua_pop(L, 1);
    }
    if (options.absolute && options.relative)
        luaL_argerror(L, kOptions,
                      lua_pushfstring(L, "options '%s' and '%s' exclude each other",
                                      absoluteName.c_str(), relativeName.c_str()));
    std::string error;
    if (!CheckInstrument(options.instrument, &error))
        luaL_argerror(L, kOptions, lua_pushstring(L, error.c_str()));
    return options;
}

// The state's light with the polarization of the options.
CLight ScanLight(lua_State* L, const CScanOptions& options) {
    CLight light = Sim(L).light;
    if (options.polarization != '\0') light.SetPolarization(options.polarization);
    return light;
}

// Reflectivity(qz, options): the specular reflectivity at each q_z
// (1/Angstrom, 0 < q_z <= 2 k0) of the array, at the current energy, through
// the instrument of the options.
int Reflectivity(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.scan.Reflectivity");
    const std::vector<double> q = CheckNumberArray(L, 1);
    const double k0 = Sim(L).light.k0;
    for (size_t i = 0; i < q.size(); ++i)
        if (!(q[i] > 0.0 && q[i] <= 2.0 * k0)) {
            const int element = static_cast<int>(i + 1);
            if (std::isnan(q[i]))
                luaL_argerror(L, 1, lua_pushfstring(L, "element %d: q_z is not a number", element));
            luaL_argerror(L, 1,
                          lua_pushfstring(L,
                                          "element %d: q_z must lie above 0 and at most 2 k0 = "
                                          "%f 1/Angstrom, got %f",
                                          element, 2.0 * k0, q[i]));
        }
    const CScanOptions options =
        ReadOptions(L,
                    {"polarization", "resolution", "relative_resolution", "resolution_points",
                     "resolution_range", "footprint", "background", "scale"},
                    Sim(L).lattice.N);
    const CLight light = ScanLight(L, options);
    std::vector<double> out(q.size());
    bool ok;
    {
        ScriptContext& context = Context(L);
        const std::shared_ptr<const CModel> model = FrozenModel(context);
        std::unique_ptr<CThreadPool> own;
        CThreadPool& pool = PoolWithinBudget(context, *model, CalculationWorkspaceBytes(*model),
                                             "vovu.scan.Reflectivity", own);
        ok = ReflectivityCurve(*model, light, options.instrument, q.data(),
                               static_cast<int>(q.size()), pool, context.workers, out.data());
    }
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    PushNumberArray(L, out);
    return 1;
}

// Energies(energies, options): the reflected intensity of one beam (option
// beam, default 0) at each energy (eV) of the array, angles as they are,
// through the instrument of the options: the energy resolution (sigma in eV,
// or relative to E: a monochromator's bandwidth), a footprint (one factor at
// the fixed angle), scale and background.
int Energies(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.scan.Energies");
    const std::vector<double> energies = CheckNumberArray(L, 1);
    for (size_t i = 0; i < energies.size(); ++i)
        if (!(energies[i] > 0.0 && std::isfinite(energies[i])))
            luaL_argerror(L, 1,
                          lua_pushfstring(L,
                                          "element %d: an energy must be a finite number > 0 "
                                          "(eV)",
                                          static_cast<int>(i + 1)));
    const CScanOptions options =
        ReadOptions(L,
                    {"polarization", "beam", "energy_resolution", "relative_energy_resolution",
                     "resolution_points", "resolution_range", "footprint", "background", "scale"},
                    Sim(L).lattice.N);
    const CResolution& resolution = options.instrument.resolution;
    if (ResolutionNodeCount(resolution) > 1)
        for (size_t i = 0; i < energies.size(); ++i) {
            const double lowest =
                energies[i] - resolution.range * ResolutionSigma(resolution, energies[i]);
            if (!(lowest > 0.0))
                luaL_argerror(L, kOptions,
                              lua_pushfstring(L,
                                              "the energy resolution at element %d reaches %f "
                                              "eV (%f standard deviations); every node must lie "
                                              "above 0 eV",
                                              static_cast<int>(i + 1), lowest, resolution.range));
        }
    const CLight light = ScanLight(L, options);
    std::vector<double> out(energies.size());
    bool ok;
    {
        ScriptContext& context = Context(L);
        const std::shared_ptr<const CModel> model = FrozenModel(context);
        std::unique_ptr<CThreadPool> own;
        CThreadPool& pool = PoolWithinBudget(context, *model, CalculationWorkspaceBytes(*model),
                                             "vovu.scan.Energies", own);
        ok = EnergyCurve(*model, light, options.instrument, energies.data(),
                         static_cast<int>(energies.size()), options.beam, pool, context.workers,
                         out.data());
    }
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    PushNumberArray(L, out);
    return 1;
}

} // namespace

void OpenScanCurveApi(lua_State* L) {
    static const luaL_Reg scan[] = {
        {"Reflectivity", Reflectivity}, {"Energies", Energies}, {nullptr, nullptr}};
    AddApiFunctions(L, "scan", scan);
}
