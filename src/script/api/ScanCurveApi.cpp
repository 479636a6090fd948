// vovu.scan.Reflectivity(qz, options) and vovu.scan.Energies(energies,
// options): scans of the current state on its frozen model
// (results/Scans.h), the points on the run's thread pool, returned as
// arrays.  They leave the state, its stored intensities and its layer index
// untouched.  Both are calculations (CCalculationScope): a factor function
// cannot start one, and nothing may change the state while they run.
//
// Options are a table of named fields, and the footprint a table of its
// own; an unknown name is an error in both, so a misspelt option is never
// silently ignored.  A point that cannot be calculated is a script error
// naming it (CScanPointError), which the script can catch.
#include "script/api/ScanCurveApi.h"

#include "base/Limits.h"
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

namespace tessarin::lua {

namespace {

constexpr int kOptions = 2; // argument number of the options table

[[noreturn]] void OptionsError(lua_State* L, const std::string& message) {
    luaL_argerror(L, kOptions, lua_pushstring(L, message.c_str()));
    std::abort(); // not reached: luaL_argerror does not return
}

[[noreturn]] void OptionError(lua_State* L, const char* name, const char* reason) {
    OptionsError(L, std::string("option '") + name + "' " + reason);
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

// The polarization on top of the stack: a letter (upper case), or
// "unpolarized" (returned as 'U').
char OptionPolarization(lua_State* L) {
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    if (text && std::strcmp(text, "unpolarized") == 0) return 'U';
    const char letter =
        text ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))) : '\0';
    if (!text || text[0] == '\0' || text[1] != '\0' || std::strchr("SPLR", letter) == nullptr)
        OptionError(L, "polarization",
                    "must be one of \"S\", \"P\", \"L\", \"R\", \"unpolarized\"");
    return letter;
}

[[noreturn]] void FootprintError(lua_State* L, const std::string& reason) {
    OptionsError(L, "option 'footprint': " + reason);
}

// footprint = {beam_height = h, sample_length = L, profile = "uniform" or
// "gaussian"}, {beam_sigma = s, sample_length = L} (a Gaussian beam), or
// {h, L} (mm).  Every other field is an error.
CFootprint OptionFootprint(lua_State* L) {
    if (!lua_istable(L, -1)) OptionError(L, "footprint", "must be a table");
    const int table = lua_gettop(L);
    // Every key must be one of these.
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        lua_pop(L, 1); // the value
        bool known = false;
        if (lua_type(L, -1) == LUA_TSTRING) {
            const char* key = lua_tostring(L, -1);
            for (const char* name : {"beam_height", "beam_sigma", "sample_length", "profile"})
                known = known || std::strcmp(key, name) == 0;
            if (!known) FootprintError(L, std::string("unknown field '") + key + "'");
        } else if (lua_type(L, -1) == LUA_TNUMBER) {
            const double index = lua_tonumber(L, -1);
            known = index == 1.0 || index == 2.0;
        }
        if (!known)
            FootprintError(L, "fields are beam_height or beam_sigma, sample_length and profile, "
                              "or {h, L}");
    }
    CFootprint footprint;
    // A length in mm from the named field or the array position (0: none).
    auto length = [&](const char* name, int position) {
        lua_getfield(L, table, name);
        const bool named = !lua_isnil(L, -1);
        if (position > 0) {
            lua_rawgeti(L, table, position);
            if (!lua_isnil(L, -1)) {
                if (named) FootprintError(L, std::string(name) + " is given twice");
                lua_remove(L, -2);
            } else {
                lua_pop(L, 1);
            }
        }
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return 0.0;
        }
        int isNumber = 0;
        const double value = lua_tonumberx(L, -1, &isNumber);
        if (!isNumber || !std::isfinite(value) || value <= 0.0)
            FootprintError(L, std::string(name) + " must be a number > 0 (mm)");
        lua_pop(L, 1);
        return value;
    };
    footprint.beamHeight = length("beam_height", 1);
    footprint.sampleLength = length("sample_length", 2);
    footprint.beamSigma = length("beam_sigma", 0);
    if (footprint.beamHeight > 0.0 && footprint.beamSigma > 0.0)
        FootprintError(L, "beam_height and beam_sigma exclude each other");
    if (footprint.beamHeight == 0.0 && footprint.beamSigma == 0.0)
        FootprintError(L, "needs beam_height or beam_sigma (mm)");
    if (footprint.sampleLength == 0.0) OptionError(L, "footprint", "needs sample_length (mm)");
    lua_getfield(L, table, "profile");
    const bool uniformAsked =
        lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "uniform") == 0;
    if (!lua_isnil(L, -1)) {
        const char* profile = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        if (std::strcmp(profile, "gaussian") == 0)
            footprint.profile = EBeamProfile::kGaussian;
        else if (!uniformAsked)
            FootprintError(L, "profile must be \"uniform\" or \"gaussian\"");
    }
    lua_pop(L, 1);
    if (footprint.beamSigma > 0.0) {
        if (uniformAsked)
            FootprintError(L, "beam_sigma is the width of a Gaussian beam, not of a uniform one");
        footprint.profile = EBeamProfile::kGaussian;
    }
    return footprint;
}

// The two axes of a scan, with their resolution names.
enum class EAxis { kQ, kEnergy };

struct CScanOptions {
    CInstrument instrument;
    char polarization = '\0'; // '\0': the light's own
    int beam = 0;
};

// Reads the options table at argument 2 (absent or nil: defaults).
CScanOptions ReadOptions(lua_State* L, EAxis axis, int beams) {
    static const char* const qNames[] = {"polarization",
                                         "polarization_factor",
                                         "resolution",
                                         "relative_resolution",
                                         "angular_resolution",
                                         "wavelength_resolution",
                                         "resolution_points",
                                         "resolution_range",
                                         "footprint",
                                         "background",
                                         "scale",
                                         "theta_offset"};
    static const char* const energyNames[] = {"polarization",
                                              "polarization_factor",
                                              "beam",
                                              "energy_resolution",
                                              "relative_energy_resolution",
                                              "resolution_points",
                                              "resolution_range",
                                              "footprint",
                                              "background",
                                              "scale"};
    CScanOptions options;
    if (lua_isnoneornil(L, kOptions)) return options;
    luaL_checktype(L, kOptions, LUA_TTABLE);
    bool factor = false;
    lua_pushnil(L);
    while (lua_next(L, kOptions) != 0) {
        if (lua_type(L, -2) != LUA_TSTRING) OptionsError(L, "options must be named fields");
        const std::string name = lua_tostring(L, -2);
        bool known = false;
        if (axis == EAxis::kQ)
            for (const char* a : qNames)
                known = known || name == a;
        else
            for (const char* a : energyNames)
                known = known || name == a;
        if (!known) OptionsError(L, "unknown option '" + name + "'");
        CInstrument& in = options.instrument;
        CResolution& r = in.resolution;
        const char* n = name.c_str();
        if (name == "polarization") {
            options.polarization = OptionPolarization(L);
        } else if (name == "polarization_factor") {
            in.sigmaFraction = OptionNumber(L, n);
            if (!(in.sigmaFraction >= 0.0 && in.sigmaFraction <= 1.0))
                OptionError(L, n, "must be from 0 to 1 (the fraction of sigma)");
            factor = true;
        } else if (name == "resolution" || name == "energy_resolution") {
            r.absolute = OptionNonNegative(L, n);
        } else if (name == "relative_resolution" || name == "relative_energy_resolution") {
            r.relative = OptionNonNegative(L, n);
        } else if (name == "angular_resolution") {
            r.angle = OptionNonNegative(L, n);
        } else if (name == "wavelength_resolution") {
            r.wavelength = OptionNonNegative(L, n);
        } else if (name == "resolution_points") {
            const double points = OptionNumber(L, n);
            if (points < 1.0 || points > kMaxResolutionPoints || points != std::floor(points))
                OptionError(L, n, "must be a whole number from 1 to 10001");
            r.points = static_cast<int>(points);
            r.adaptive = false; // exactly the nodes asked for
        } else if (name == "resolution_range") {
            r.range = OptionNumber(L, n);
            if (!(r.range > 0.0 && r.range <= kMaxResolutionRange))
                OptionError(L, n,
                            "must be > 0 and at most 37 (standard deviations; beyond, the "
                            "Gaussian weights leave the range of numbers)");
        } else if (name == "footprint") {
            in.footprint = OptionFootprint(L);
        } else if (name == "background") {
            in.background = OptionNumber(L, n);
        } else if (name == "scale") {
            in.scale = OptionNumber(L, n);
        } else if (name == "theta_offset") {
            in.thetaOffset = OptionNumber(L, n);
            if (!(std::fabs(in.thetaOffset) <= 90.0))
                OptionError(L, n, "must be from -90 to 90 (degrees)");
        } else if (name == "beam") {
            const double beam = OptionNumber(L, n);
            if (!(beam >= 0.0 && beam < beams)) OptionError(L, n, "index out of range");
            options.beam = static_cast<int>(beam);
        }
        lua_pop(L, 1);
    }
    if (factor) {
        if (options.polarization != '\0')
            OptionsError(L, "options 'polarization' and 'polarization_factor' exclude each other");
        options.instrument.mixedPolarization = true;
    } else if (options.polarization == 'U') {
        options.instrument.mixedPolarization = true;
        options.instrument.sigmaFraction = 0.5;
    }
    std::string error;
    if (!CheckInstrument(options.instrument, &error)) OptionsError(L, error);
    return options;
}

// The state's light with the polarization letter of the options.
CLight ScanLight(lua_State* L, const CScanOptions& options) {
    CLight light = Sim(L).light;
    if (options.polarization != '\0' && options.polarization != 'U')
        light.SetPolarization(options.polarization);
    return light;
}

// "<function>: element <i> (<name> = <value> <unit>) cannot be calculated[ at
// <name> = <node>]: <reason>", the script error of a failed point.
std::string PointErrorMessage(const char* function, const char* name, const char* unit,
                              const CScanPointError& error, double calculated) {
    std::string message = std::string(function) + ": element " + std::to_string(error.element + 1) +
                          " (" + name + " = " + ArgumentValueText(error.point) + " " + unit +
                          ") cannot be calculated";
    if (calculated != error.point)
        message += std::string(" at ") + name + " = " + ArgumentValueText(calculated) + " " + unit;
    return message + ": " + error.reason;
}

// Runs a curve of the scan on the state's frozen model, within the memory
// budget, and pushes the array; raises the script errors of a film that
// cannot be evaluated and of a point that cannot be calculated (the point
// as curve reports it, turned into text by message).
template <typename Curve, typename Message>
int RunCurve(lua_State* L, const char* function, size_t n, Curve curve, Message message) {
    std::vector<double> out(n);
    bool ok = true;
    std::string failure;
    {
        ScriptContext& context = Context(L);
        const std::shared_ptr<const CModel> model = FrozenModel(context);
        std::unique_ptr<CThreadPool> own;
        CThreadPool& pool =
            PoolWithinBudget(context, *model, CalculationWorkspaceBytes(*model), function, own);
        try {
            ok = curve(*model, pool, context.workers, out.data());
        } catch (const CScanPointError& error) {
            failure = message(error);
        }
    }
    if (!failure.empty()) return luaL_error(L, "%s", failure.c_str());
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    PushNumberArray(L, out);
    return 1;
}

// Reflectivity(qz, options): the specular reflectivity at each q_z
// (1/Angstrom, SmallestQ ... 2 k0) of the array, at the current energy,
// through the instrument of the options.
int Reflectivity(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.scan.Reflectivity");
    const std::vector<double> q = CheckNumberArray(L, 1);
    const double k0 = Sim(L).light.k0;
    const double smallest = SmallestQ(k0);
    for (size_t i = 0; i < q.size(); ++i)
        if (!(q[i] >= smallest && q[i] <= 2.0 * k0)) {
            const int element = static_cast<int>(i + 1);
            if (std::isnan(q[i]))
                luaL_argerror(L, 1, lua_pushfstring(L, "element %d: q_z is not a number", element));
            luaL_argerror(L, 1,
                          lua_pushfstring(L,
                                          "element %d: q_z must lie from %f (a glancing angle "
                                          "of 1e-6 rad) to 2 k0 = %f 1/Angstrom, got %f",
                                          element, smallest, 2.0 * k0, q[i]));
        }
    const CScanOptions options = ReadOptions(L, EAxis::kQ, Sim(L).lattice.N);
    const CLight light = ScanLight(L, options);
    return RunCurve(
        L, "vovu.scan.Reflectivity", q.size(),
        [&](const CModel& model, CThreadPool& pool, CWorkspaceSet& spaces, double* out) {
            return ReflectivityCurve(model, light, options.instrument, q.data(),
                                     static_cast<int>(q.size()), pool, spaces, out);
        },
        [k0](const CScanPointError& error) {
            return PointErrorMessage("vovu.scan.Reflectivity", "q_z", "1/Angstrom", error,
                                     CalculatedQ(error.node, k0));
        });
}

// Refuses an energy outside the range of a light (argument 1, element i).
void CheckEnergy(lua_State* L, size_t i, double energy) {
    if (energy >= limits::kMinEnergy && energy <= limits::kMaxEnergy) return;
    const std::string text = ArgumentValueText(energy);
    luaL_argerror(L, 1,
                  lua_pushfstring(L,
                                  "element %d: an energy must be a finite number from 0.001 to "
                                  "10000000 eV, got %s",
                                  static_cast<int>(i + 1), text.c_str()));
}

// Energies(energies, options): the reflected intensity of one beam (option
// beam, default 0) at each energy (eV) of the array, angles as they are,
// through the instrument of the options: the energy resolution (sigma in eV
// and relative to E, a monochromator's bandwidth, in quadrature), a
// footprint (one factor at the fixed angle), scale and background.
int Energies(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.scan.Energies");
    const std::vector<double> energies = CheckNumberArray(L, 1);
    for (size_t i = 0; i < energies.size(); ++i)
        CheckEnergy(L, i, energies[i]);
    const CScanOptions options = ReadOptions(L, EAxis::kEnergy, Sim(L).lattice.N);
    const CResolution& resolution = options.instrument.resolution;
    if (ResolutionNodeCount(resolution) > 1)
        for (size_t i = 0; i < energies.size(); ++i) {
            const double reach = resolution.range * ResolutionSigma(resolution, energies[i]);
            const double lowest = energies[i] - reach, highest = energies[i] + reach;
            if (!(lowest >= limits::kMinEnergy && highest <= limits::kMaxEnergy)) {
                const std::string text =
                    ArgumentValueText(lowest < limits::kMinEnergy ? lowest : highest);
                const std::string range = ArgumentValueText(resolution.range);
                OptionsError(L, "the energy resolution at element " + std::to_string(i + 1) +
                                    " reaches " + text + " eV (" + range +
                                    " standard deviations); every node must lie from 0.001 to "
                                    "10000000 eV");
            }
        }
    const CLight light = ScanLight(L, options);
    return RunCurve(
        L, "vovu.scan.Energies", energies.size(),
        [&](const CModel& model, CThreadPool& pool, CWorkspaceSet& spaces, double* out) {
            return EnergyCurve(model, light, options.instrument, energies.data(),
                               static_cast<int>(energies.size()), options.beam, pool, spaces, out);
        },
        [](const CScanPointError& error) {
            return PointErrorMessage("vovu.scan.Energies", "E", "eV", error, error.node);
        });
}

} // namespace

void OpenScanCurveApi(lua_State* L) {
    static const luaL_Reg scan[] = {
        {"Reflectivity", Reflectivity}, {"Energies", Energies}, {nullptr, nullptr}};
    AddApiFunctions(L, "scan", scan);
}

} // namespace tessarin::lua
