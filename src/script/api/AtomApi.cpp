// vovu.atom: constructors of the atom models and the setters of the magnetic
// model.  Every model is owned by the run's atom store and handed to the
// script as an atom handle (script/AtomHandles.h).  Factors given as
// (f1, f2) become f1 - i f2; angles are given in degrees.
#include "script/api/AtomApi.h"

#include "atoms/AtomStore.h"
#include "atoms/Elements.h"
#include "atoms/IsotropicAtoms.h"
#include "atoms/TensorAtoms.h"
#include "base/Constants.h"
#include "base/Limits.h"
#include "script/ApiHelpers.h"
#include "script/AtomHandles.h"
#include "script/CalculationGuard.h"
#include "script/Callbacks.h"
#include "script/Fatal.h"
#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"

#include <cstdio>

namespace tessarin::lua {

namespace {

CAtomStore& Store(lua_State* L) {
    return Context(L).atomStore;
}

// Adopts the model into the run's atom store and returns its handle;
// `constructor` (a string literal) names the function that made it.
int PushAtom(lua_State* L, CAtom* atom, const char* constructor) {
    const int number = Store(L).AtomCount();
    PushAtomHandle(L, Store(L).Adopt(atom), number, constructor);
    return 1;
}

// (f1, f2) at arg and arg + 1, each within +-limits::kMaxFactor electrons,
// named as in the argument error (for example "f1", "f2" or "m1", "m2").
Complex CheckFactor(lua_State* L, int arg, const char* function, const char* name1,
                    const char* name2) {
    const double max = limits::kMaxFactor;
    const double f1 = CheckNumberInRange(L, arg, function, name1, -max, max, "electrons");
    const double f2 = CheckNumberInRange(L, arg + 1, function, name2, -max, max, "electrons");
    return Complex(f1, -f2);
}

// A finite angle in degrees, returned in radians.
double CheckAngle(lua_State* L, int arg, const char* function, const char* name) {
    return CheckFiniteNumber(L, arg, function, name) * constants::kDegToRad;
}

// The script function on top of the stack as a factor source; the reference
// is popped and kept for the whole run.  A call with fewer arguments than
// the constructor takes functions is refused first (see RequireArguments).
// The call runs on the main thread of the interpreter.  Its result must be
// one Vec2 (f1, f2) within +-limits::kMaxFactor electrons, the range of
// factors given as numbers; name (a string literal) is how its errors call
// the function.
PairFunction TakePairFunction(lua_State* L, const char* name) {
    const int ref = StoreCallback(L);
    ScriptContext* context = &Context(L);
    const CPairRule rule{name, limits::kMaxFactor, "electrons"};
    return [context, ref, rule](double energy, double layerValue) {
        return CallPairFunction(context->lua, ref, energy, layerValue, rule);
    };
}

// Refuses a call with fewer than `count` arguments with the interpreter's
// bad-argument error "value expected" on argument `count`, so no reference
// is taken of an empty stack slot.
void RequireArguments(lua_State* L, int count) {
    luaL_checkany(L, count);
}

// The magnetic model (NewMagneticAtom) behind the first argument.  A value
// that is no atom handle raises "First argument is not an atomtype", the
// handle of another model "First argument is not a magnetic atom"; either
// way nothing changes.
CMagneticAtom* CheckMagneticAtom(lua_State* L) {
    CAtom* atom = CheckAtom(L, 1, "First argument is not an atomtype");
    auto* magnetic = dynamic_cast<CMagneticAtom*>(atom);
    if (magnetic == nullptr) luaL_error(L, "First argument is not a magnetic atom");
    return magnetic;
}

int NewScatteringFactorAtom(lua_State* L) {
    const Complex f = CheckFactor(L, 1, "NewScatteringFactorAtom", "f1", "f2");
    return PushAtom(L, new CScatteringFactorAtom(f), "NewScatteringFactorAtom");
}

int NewFormFactorAtom(lua_State* L) {
    const Complex f = CheckFactor(L, 1, "NewFormFactorAtom", "f1", "f2");
    return PushAtom(L, new CFormFactorAtom(f), "NewFormFactorAtom");
}

int NewScatteringFactorFunctionAtom(lua_State* L) {
    RequireArguments(L, 1);
    PairFunction fn = TakePairFunction(L, "the factor function of NewScatteringFactorFunctionAtom");
    return PushAtom(L, new CScatteringFactorFunctionAtom(std::move(fn)),
                    "NewScatteringFactorFunctionAtom");
}

int NewMagneticAtom(lua_State* L) {
    const char* function = "NewMagneticAtom";
    const Complex charge = CheckFactor(L, 1, function, "f1", "f2");
    const Complex magnetic = CheckFactor(L, 3, function, "m1", "m2");
    const double theta = CheckAngle(L, 5, function, "theta");
    const double phi = CheckAngle(L, 6, function, "phi");
    return PushAtom(L, new CMagneticAtom(charge, magnetic, theta, phi), "NewMagneticAtom");
}

// (theta, phi, fnCharge, fnMagnetic): the last argument is fnMagnetic, the
// one before it fnCharge.
int NewMagneticFunctionAtom(lua_State* L) {
    RequireArguments(L, 4);
    PairFunction magnetic =
        TakePairFunction(L, "the magnetic factor function of NewMagneticFunctionAtom");
    PairFunction charge =
        TakePairFunction(L, "the charge factor function of NewMagneticFunctionAtom");
    const double theta = CheckAngle(L, 1, "NewMagneticFunctionAtom", "theta");
    const double phi = CheckAngle(L, 2, "NewMagneticFunctionAtom", "phi");
    return PushAtom(L,
                    new CMagneticFunctionAtom(theta, phi, std::move(charge), std::move(magnetic)),
                    "NewMagneticFunctionAtom");
}

// (fnA, fnC): the last argument is fnC (zz), the one before it fnA (xx, yy).
int NewTetragonalFunctionAtom(lua_State* L) {
    RequireArguments(L, 2);
    PairFunction c = TakePairFunction(L, "the zz factor function of NewTetragonalFunctionAtom");
    PairFunction a =
        TakePairFunction(L, "the xx and yy factor function of NewTetragonalFunctionAtom");
    return PushAtom(L, new CTetragonalFunctionAtom(std::move(a), std::move(c)),
                    "NewTetragonalFunctionAtom");
}

int NewScatteringFactorFileAtom(lua_State* L) {
    const CText key = Store(L).NextKey(kKeyFactorFile);
    const char* path = CheckText(L, 1, "NewScatteringFactorFileAtom", "file name");
    CFactorData record;
    record.key = key;
    record.primary.nValues = 2;
    const CTableFault fault = record.primary.Load(path);
    if (!fault.ok()) Fatal("Error loading or parsing file %s%s.\n", path, fault.Suffix().c_str());
    Store(L).factorCache.push_back(record);
    return PushAtom(L, new CScatteringFactorFileAtom(&Store(L).factorCache, TextOf(key)),
                    "NewScatteringFactorFileAtom");
}

// (theta, phi, chargePath, magneticPath, scale).
int NewMagneticFileAtom(lua_State* L) {
    const CText key = Store(L).NextKey(kKeyMagneticFile);
    const double theta = CheckAngle(L, 1, "NewMagneticFileAtom", "theta");
    const double phi = CheckAngle(L, 2, "NewMagneticFileAtom", "phi");
    const double scale = CheckFiniteNumber(L, 5, "NewMagneticFileAtom", "scale");
    const char* chargePath = CheckText(L, 3, "NewMagneticFileAtom", "charge file name");
    const char* magneticPath = CheckText(L, 4, "NewMagneticFileAtom", "magnetic file name");
    CFactorData record;
    record.key = key;
    record.primary.nValues = 2;
    record.secondary.nValues = 2;
    // A refused file is named alone.
    CTableFault fault = record.primary.Load(chargePath);
    const char* faultPath = chargePath;
    if (fault.ok()) {
        fault = record.secondary.Load(magneticPath);
        faultPath = magneticPath;
    }
    if (!fault.ok() && fault.kind != CTableFault::kCannotOpen)
        Fatal("Error loading or parsing file %s%s.\n", faultPath, fault.Suffix().c_str());
    if (!fault.ok()) Fatal("Error loading or parsing file %s or %s.\n", chargePath, magneticPath);
    Store(L).factorCache.push_back(record);
    return PushAtom(L, new CMagneticFileAtom(&Store(L).factorCache, TextOf(key), theta, phi, scale),
                    "NewMagneticFileAtom");
}

int NewScatteringTensorFileAtom(lua_State* L) {
    const CText key = Store(L).NextKey(kKeyTensorFile);
    const char* path = CheckText(L, 1, "NewScatteringTensorFileAtom", "file name");
    CFactorData record;
    record.key = key;
    record.primary.nValues = 18;
    const CTableFault fault = record.primary.Load(path);
    if (!fault.ok()) Fatal("Error loading file %s%s\n", path, fault.Suffix().c_str());
    Store(L).factorCache.push_back(record);
    return PushAtom(L, new CScatteringTensorFileAtom(&Store(L).factorCache, TextOf(key)),
                    "NewScatteringTensorFileAtom");
}

// (symbol [, q]): q (1/Angstrom) counts only when exactly two arguments are
// given.
int NewAtom(lua_State* L) {
    const CText key = Store(L).NextKey(kKeyElement);
    const char* symbol = CheckText(L, 1, "NewAtom", "symbol");
    const double q = lua_gettop(L) == 2 ? CheckFiniteNumber(L, 2, "NewAtom", "q") : 0.0;
    const double f0 = BuildElementFactors(Store(L).factorCache, TextOf(key), symbol, q);
    std::fflush(stdout);
    std::fprintf(stderr, "Using f(q,E) = %f + f1(E) + I*f2(E) for element %s\n", f0, symbol);
    return PushAtom(L, new CScatteringFactorFileAtom(&Store(L).factorCache, TextOf(key)),
                    "NewAtom");
}

// (symbol): the element atom whose charge scattering depends on the momentum
// transfer of each pair of waves (CElementAtom).
int NewElementAtom(lua_State* L) {
    const CText key = Store(L).NextKey(kKeyElementAtom);
    const char* symbol = CheckText(L, 1, "NewElementAtom", "symbol");
    const CElement& element = BuildElementRecord(Store(L).factorCache, TextOf(key), symbol);
    return PushAtom(L, new CElementAtom(&Store(L).factorCache, TextOf(key), element),
                    "NewElementAtom");
}

// (atom, theta, phi) in degrees; takes effect at the next Prepare.
int SetMagneticAngle(lua_State* L) {
    RefuseDuringCalculation(L, "change an atom");
    CMagneticAtom* atom = CheckMagneticAtom(L);
    const double theta = CheckAngle(L, 2, "SetMagneticAngle", "theta");
    const double phi = CheckAngle(L, 3, "SetMagneticAngle", "phi");
    atom->theta = theta;
    atom->phi = phi;
    return 0;
}

// (atom, m1, m2): F1 = m1 - i m2.
int SetMagneticScatteringFactor(lua_State* L) {
    RefuseDuringCalculation(L, "change an atom");
    CMagneticAtom* atom = CheckMagneticAtom(L);
    atom->F1 = CheckFactor(L, 2, "SetMagneticScatteringFactor", "m1", "m2");
    return 0;
}

} // namespace

void OpenAtomApi(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"NewScatteringFactorAtom", NewScatteringFactorAtom},
        {"NewFormFactorAtom", NewFormFactorAtom},
        {"NewScatteringFactorFunctionAtom", NewScatteringFactorFunctionAtom},
        {"NewMagneticAtom", NewMagneticAtom},
        {"NewMagneticFileAtom", NewMagneticFileAtom},
        {"NewScatteringFactorFileAtom", NewScatteringFactorFileAtom},
        {"NewScatteringTensorFileAtom", NewScatteringTensorFileAtom},
        {"NewMagneticFunctionAtom", NewMagneticFunctionAtom},
        {"NewTetragonalFunctionAtom", NewTetragonalFunctionAtom},
        {"NewAtom", NewAtom},
        {"NewElementAtom", NewElementAtom},
        {"SetMagneticAngle", SetMagneticAngle},
        {"SetMagneticScatteringFactor", SetMagneticScatteringFactor},
        {nullptr, nullptr}};
    OpenAtomHandles(L);
    AddApiFunctions(L, "atom", functions);
}

} // namespace tessarin::lua
