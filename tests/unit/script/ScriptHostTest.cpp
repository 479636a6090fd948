// The script host in-process: mode setters, SetLMAX and the three callback
// forms, driven through a real interpreter on a real calculation state.
#include "engine/Model.h"
#include "engine/WaveFunctions.h"
#include "script/ApiHelpers.h"
#include "script/Callbacks.h"
#include "script/LuaHeaders.h"
#include "script/Registry.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"
#include "setup/CSimulation.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace tessarin;
using namespace tessarin::lua;

namespace {

// Script functions that make a callback from inside a protected call, the
// way API functions do (through the script-function boundary): argument 1
// is the callback reference.
const CPairRule kPairRule{"the pair function", 100.0, "units"};

int CallPairWithReference(lua_State* L) {
    CallPairFunction(L, static_cast<int>(lua_tointeger(L, 1)), 1, 2, kPairRule);
    return 0;
}

int CallVectorWithReference(lua_State* L) {
    double p[1] = {0.0}, r[4];
    CallVectorErrorFunction(L, static_cast<int>(lua_tointeger(L, 1)), p, 1, r, 4);
    return 0;
}

const luaL_Reg kPairEntry = {"CallPairWithReference", CallPairWithReference};
const luaL_Reg kVectorEntry = {"CallVectorWithReference", CallVectorWithReference};

class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override {
        simulation.LMAX = 1;
        simulation.RefillCoefficientTable();
        context.simulation = &simulation;
        L = CreateInterpreter(context);
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk; returns "" or the error text.
    std::string Run(const char* code) {
        if (luaL_dostring(L, code) == LUA_OK) return "";
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }

    // Stores the global `name` as a callback reference.
    int Reference(const char* name) {
        lua_getglobal(L, name);
        return StoreCallback(L);
    }

    CSimulation simulation;
    ScriptContext context;
    lua_State* L = nullptr;
};

} // namespace

TEST_F(ScriptHost, ModeSettersTakeOnlyTheirOwnConstants) {
    ASSERT_EQ(Run("vovu.SetMultipleScattering(NUM.DOUBLE)"), "");
    EXPECT_EQ(simulation.multipleScattering, kMsLayer);
    ASSERT_EQ(Run("vovu.SetMultipleScattering({type='MS', value=4})"), "");
    EXPECT_EQ(simulation.multipleScattering, kMsInteratomic);
    ASSERT_EQ(Run("vovu.SetMultipleScattering({value=1})"), ""); // no type: ignored
    EXPECT_EQ(simulation.multipleScattering, kMsInteratomic);
    ASSERT_EQ(Run("vovu.SetMatrixAccuracy(M.DIAGONAL) vovu.SetNumericAccuracy(NUM.LONGDOUBLE)"),
              "");
    EXPECT_EQ(simulation.matrixAccuracy, kMatrixDiagonal);
    EXPECT_EQ(simulation.numericPrecision, kNumLongDouble);
    ASSERT_EQ(Run("vovu.SetMatrixAccuracy(MS.KINEMATIC)"), "");
    EXPECT_EQ(simulation.matrixAccuracy, kMatrixDiagonal);
    ASSERT_EQ(Run("vovu.SetVolumeCorrection(0.5)"), ""); // truncates to 0: off
    EXPECT_FALSE(simulation.volumeCorrection);
    ASSERT_EQ(Run("vovu.SetVolumeCorrection(-2)"), "");
    EXPECT_TRUE(simulation.volumeCorrection);
}

// SetLMAX makes a new table; a model frozen before (a calculation under
// way, a queue run) keeps reading the table it was frozen with.
TEST_F(ScriptHost, SetLMAXRefillsTheTable) {
    const CModel frozen = FreezeModel(simulation);
    ASSERT_EQ(Run("SetLMAX(2.7)"), "");
    EXPECT_EQ(simulation.LMAX, 2);
    ASSERT_NE(simulation.gaunt, nullptr);
    EXPECT_EQ(simulation.gaunt->Lmax(), 2);
    std::vector<double> expected(7680);
    FillElmTable(expected.data(), 2);
    for (int i = 0; i < 76; ++i)
        EXPECT_EQ(simulation.gaunt->Data()[i], expected[i]) << i;

    ASSERT_NE(frozen.gaunt, nullptr);
    EXPECT_EQ(frozen.gaunt->Lmax(), 1);
    FillElmTable(expected.data(), 1);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(frozen.gaunt->Data()[i], expected[i]) << i;
}

TEST_F(ScriptHost, PairCallbackReturnsAVec2) {
    ASSERT_EQ(Run("function pair(e, layer) return Vec2(e * 2, layer - 1) end "
                  "function wrong(e, layer) return 1 end"),
              "");
    Vec2 v = CallPairFunction(L, Reference("pair"), 3.5, 10.0, kPairRule);
    EXPECT_EQ(v.x, 7.0);
    EXPECT_EQ(v.y, 9.0);

    // A wrong result is a script error of the script function that called:
    // the kind as the interpreter's bad-argument error, the count and the
    // values naming the function (where it is defined: line 1 of the chunk)
    // and its arguments.
    const std::string rule = "the pair function ([string \"function wrong(e, layer)...\"]:1) must "
                             "return one Vec2 of finite numbers "
                             "from -100 to 100 units, got ";
    const struct {
        const char* body;
        std::string message;
    } cases[] = {
        {"return 1", "bad argument #1 to '?' (Lua.vec2 expected, got number)"},
        {"return nil", "bad argument #1 to '?' (Lua.vec2 expected, got nil)"},
        {"return", rule + "no value from fn(1, 2)"},
        {"return 1, 2", rule + "2 values from fn(1, 2)"},
        {"return Vec2(1, 2), 3, 4", rule + "3 values from fn(1, 2)"},
        {"return Vec2(0/0, 2)", rule + "(nan, 2) from fn(1, 2)"},
        {"return Vec2(1, -1/0)", rule + "(1, -inf) from fn(1, 2)"},
        {"return Vec2(100.5, 0)", rule + "(100.5, 0) from fn(1, 2)"},
        {"return Vec2(e, -100)", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(("function wrong(e, layer)\n" + std::string(c.body) + "\nend").c_str()), "");
        PushApiFunction(L, &kPairEntry);
        lua_pushinteger(L, Reference("wrong"));
        const int status = lua_pcall(L, 1, 0, 0);
        EXPECT_EQ(status == LUA_OK ? "" : lua_tostring(L, -1), c.message) << c.body;
        if (status != LUA_OK) lua_pop(L, 1);
    }
}

TEST_F(ScriptHost, ErrorFunctionsSeeZeroBasedParameters) {
    ASSERT_EQ(Run("function cost(p) return p[0] * 10 + p[1] end "
                  "function residuals(p) return {p[0], p[1], p[0] + p[1]} end"),
              "");
    const double params[2] = {1.5, 4.0};
    EXPECT_EQ(CallScalarErrorFunction(L, Reference("cost"), params, 2), 19.0);
    double r[3];
    CallVectorErrorFunction(L, Reference("residuals"), params, 2, r, 3);
    EXPECT_EQ(r[0], 1.5);
    EXPECT_EQ(r[1], 4.0);
    EXPECT_EQ(r[2], 5.5);
}

TEST_F(ScriptHost, VectorErrorFunctionMustReturnTheRightSize) {
    ASSERT_EQ(Run("function three(p) return {1, 2, 3} end"), "");
    PushApiFunction(L, &kVectorEntry);
    lua_pushinteger(L, Reference("three"));
    ASSERT_NE(lua_pcall(L, 1, 0, 0), LUA_OK);
    EXPECT_STREQ(lua_tostring(L, -1),
                 "returned array of error function must have size 4 but got 3");
}

// Script functions that fail the ways the program's code can; every one is
// registered through the script-function boundary.
int ThrowsBadAlloc(lua_State*) {
    throw std::bad_alloc();
}
int ThrowsScriptError(lua_State*) {
    throw CScriptError("cannot do that");
}
int ThrowsArgumentError(lua_State*) {
    throw CScriptError("Lua.vec2 expected, got number", 1);
}
int RaisesLuaError(lua_State* L) {
    return luaL_error(L, "plain %s", "error");
}

TEST_F(ScriptHost, TheBoundaryTurnsProgramFailuresIntoScriptErrors) {
    static const luaL_Reg functions[] = {{"ThrowsBadAlloc", ThrowsBadAlloc},
                                         {"ThrowsScriptError", ThrowsScriptError},
                                         {"ThrowsArgumentError", ThrowsArgumentError},
                                         {"RaisesLuaError", RaisesLuaError},
                                         {nullptr, nullptr}};
    AddGlobalFunctions(L, functions);
    // (code, message, whether the message carries the caller's position)
    const struct {
        const char* code;
        const char* message;
        bool positioned;
    } cases[] = {
        {"ThrowsBadAlloc()", "out of memory", false},
        {"ThrowsScriptError()", "cannot do that", true},
        {"ThrowsArgumentError()",
         "bad argument #1 to 'ThrowsArgumentError' (Lua.vec2 expected, got number)", true},
        {"RaisesLuaError()", "plain error", true},
        // caught in a coroutine, the error stays there
        {"local ok, caught, e = coroutine.resume(coroutine.create(function() return "
         "pcall(ThrowsBadAlloc) end)) error(tostring(ok) .. ' ' .. tostring(caught) .. ' ' .. e, "
         "0)",
         "true false out of memory", false}};
    for (const auto& c : cases) {
        const std::string position = std::string("[string \"") + c.code + "\"]:1: ";
        EXPECT_EQ(Run(c.code), (c.positioned ? position : "") + c.message) << c.code;
    }
    // A caught out-of-memory error leaves the interpreter usable.
    EXPECT_EQ(Run("assert(not pcall(ThrowsBadAlloc)) x = Vec3(1, 2, 3).y"), "");
}

using ScriptHostDeathTest = ScriptHost;
using ScriptHostErrors = ScriptHost;

TEST_F(ScriptHostErrors, FailingCallbackIsAnError) {
    ASSERT_EQ(Run("function broken(e, layer) error('no data at ' .. e, 0) end"), "");
    int ref = Reference("broken");
    EXPECT_ERROR(CallPairFunction(L, ref, 5, 0, kPairRule),
                 "^Error running lua function: no data at 5.0$");
}

// A calculation that runs out of memory raises the script error "out of
// memory", which the script catches; the interpreter then goes on.  Run in a
// child process whose address space is limited to a little more than it
// uses, with a beam set whose first stack matrix does not fit.  Skipped
// under AddressSanitizer, whose reserved shadow memory such a limit breaks,
// and under ThreadSanitizer, whose allocator ends the process when memory
// runs out instead of failing the allocation.
TEST_F(ScriptHostDeathTest, OutOfMemoryInACalculationIsAScriptError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit cannot be combined with a sanitizer";
#else
    ASSERT_EQ(Run("vovu.rl.Set(Vec2(1, 0), Vec2(0, 1), 1) vovu.rl.SetRadius(140) "
                  "vovu.light.SetEnergy(8000) vovu.slab.AddSlabs(1, 1) "
                  "vovu.slab.SetStructure('0')"),
              "");
    ASSERT_GT(simulation.lattice.N, 1500); // 2 N x 2 N complex matrices: > 144 MB each
    auto child = [this] {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64 << 20);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        const std::string result = Run("local ok, e = pcall(vovu.Scatter) "
                                       "error(tostring(ok) .. ' ' .. e .. ' ' .. "
                                       "tostring(Vec3(1, 2, 3)), 0)");
        std::fprintf(stderr, "%s\n", result.c_str());
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0),
                "^false out of memory \\(1.0, 2.0, 3.0\\)\n$");
#endif
}

// The optimised library needs 128 MiB of address space for its work buffer
// the first time a thread calls it, and would retry for ever without them: a
// calculation that reaches it under a tighter limit ends with "out of
// memory" instead.  13 beams (the library's size), a limit of 64 MiB above
// what the process uses, in a fresh process (threadsafe death test) whose
// thread has not called the library yet; an alarm ends a hang.
TEST_F(ScriptHostDeathTest, LibraryWithoutAddressSpaceIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(Run("vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3) vovu.rl.SetRadius(4.2) "
                  "vovu.light.SetEnergy(8000) vovu.slab.AddSlabs(1, 3) "
                  "vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(26, 3.5), Vec3(0, 0, 0)) "
                  "vovu.slab.SetStructure('4*(0)') vovu.SetMatrixAccuracy(M.BLAS)"),
              "");
    ASSERT_EQ(simulation.lattice.N, 13);
    auto child = [this] {
        alarm(20);
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64 << 20);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        const std::string result =
            Run("local ok, e = pcall(vovu.Scatter) error(tostring(ok) .. ' ' .. e, 0)");
        std::fprintf(stderr, "%s\n", result.c_str());
        // Without exit handlers: OpenBLAS joins its worker thread there, and
        // on a loaded machine that thread may only have started after the
        // limit, unable to get its own buffer.
        _exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "^false out of memory\n$");
#endif
}
