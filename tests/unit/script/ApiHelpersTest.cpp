// The shared argument checks: how refused values are written in messages,
// and which values each check lets through, on a bare interpreter.
#include "script/ApiHelpers.h"
#include "script/LuaHeaders.h"
#include "script/ScriptError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

using namespace tessarin;
using namespace tessarin::lua;

namespace {

// The sign of a NaN is not shown in messages: both kNaN and -kNaN below are expected to print as
// "nan".
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Whole numbers below 1e15 print in full, for example 999999999999999. From 1e15 on they take
// exponent form. Values with a fraction get seven significant digits, so 123456789.5 prints as
// 1.234568e+08. Negative zero prints as "0".
TEST(ArgumentValueText, WholeNumbersInFullOthersWithSevenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.0, "0"},
                          {-0.0, "0"},
                          {-8000.0, "-8000"},
                          {2147483648.0, "2147483648"},
                          {999999999999999.0, "999999999999999"},
                          {1e15, "1e+15"},
                          {1e308, "1e+308"},
                          {-1e308, "-1e+308"},
                          {0.001, "0.001"},
                          {-0.5, "-0.5"},
                          {123456789.5, "1.234568e+08"},
                          {1e-300, "1e-300"},
                          {kNaN, "nan"},
                          {-kNaN, "nan"},
                          {kInf, "inf"},
                          {-kInf, "-inf"}};
    // Streaming the expected text names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(ArgumentValueText(c.value), c.text) << c.text;
}

// Runs check(L, 1, "F", "x", ...) on one number; returns "ok <result>" or
// the error message.
template <typename Check> std::string CheckOne(double value, Check check) {
    // A fresh interpreter for each value means an error raised by one check leaves nothing behind
    // for the next; it is closed before returning.
    lua_State* L = luaL_newstate();
    // The value, the check and the result cross into the C function through a light userdata
    // pointer, because a function converted to lua_CFunction cannot capture.
    struct Call {
        double value;
        Check* check;
        std::string result;
    } call{value, &check, ""};
    // The lambda captures nothing, so it converts to lua_CFunction. It reads the Call from
    // argument 1 and pushes the number as argument 2, the index every check is given.
    lua_pushcfunction(L, [](lua_State* S) -> int {
        auto* c = static_cast<Call*>(lua_touserdata(S, 1));
        lua_pushnumber(S, c->value);
        // The accepted value is formatted like a refused one, so -0.0 passed through comes back as
        // "ok 0".
        c->result = "ok " + ArgumentValueText((*c->check)(S, 2));
        return 0;
    });
    lua_pushlightuserdata(L, &call);
    std::string result;
    // A check that refuses raises a script error, which this protected call catches; the message
    // is then on top of the stack, and call.result stays empty.
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        result = lua_tostring(L, -1);
    else
        result = call.result;
    lua_close(L);
    return result;
}

// Each check is wrapped to one signature returning double, so CheckOne can run all of them; the
// integer check's result is cast.
TEST(ArgumentChecks, EachCheckLetsThroughItsValuesOnly) {
    auto finite = [](lua_State* L, int arg) { return CheckFiniteNumber(L, arg, "F", "x"); };
    auto positive = [](lua_State* L, int arg) {
        return CheckPositiveNumber(L, arg, "F", "x", "eV");
    };
    auto range = [](lua_State* L, int arg) {
        return CheckNumberInRange(L, arg, "F", "x", 0.0, 1e8, "Angstrom");
    };
    auto notNaN = [](lua_State* L, int arg) { return CheckNotNaN(L, arg, "F", "x"); };
    auto count = [](lua_State* L, int arg) {
        return static_cast<double>(CheckIntegerInRange(L, arg, "F", "x", 0, 10));
    };

    EXPECT_EQ(CheckOne(2.5, finite), "ok 2.5");
    EXPECT_EQ(CheckOne(kNaN, finite), "F: x must be a finite number, got nan");
    EXPECT_EQ(CheckOne(-kInf, finite), "F: x must be a finite number, got -inf");

    // The smallest positive value passes, while 0 and infinity fail the "> 0" rule.
    EXPECT_EQ(CheckOne(1e-300, positive), "ok 1e-300");
    EXPECT_EQ(CheckOne(0.0, positive), "F: x must be a finite number > 0 eV, got 0");
    EXPECT_EQ(CheckOne(kInf, positive), "F: x must be a finite number > 0 eV, got inf");

    // Both bounds are inclusive: -0.0 compares equal to 0 and passes, and so does exactly 1e8.
    EXPECT_EQ(CheckOne(-0.0, range), "ok 0");
    EXPECT_EQ(CheckOne(1e8, range), "ok 100000000");
    EXPECT_EQ(CheckOne(-1e-300, range),
              "F: x must be a finite number from 0 to 100000000 Angstrom, got -1e-300");
    EXPECT_EQ(CheckOne(1.5e8, range),
              "F: x must be a finite number from 0 to 100000000 Angstrom, got 150000000");
    EXPECT_EQ(CheckOne(kNaN, range),
              "F: x must be a finite number from 0 to 100000000 Angstrom, got nan");

    // Only NaN is refused here; infinities pass.
    EXPECT_EQ(CheckOne(-kInf, notNaN), "ok -inf");
    EXPECT_EQ(CheckOne(kNaN, notNaN), "F: x must be a number, not NaN, got nan");

    // Truncated toward zero first: -0.9 counts as 0 and 10.9 as 10.
    EXPECT_EQ(CheckOne(-0.9, count), "ok 0");
    EXPECT_EQ(CheckOne(10.9, count), "ok 10");
    // After truncation 10.9 fits but 11 does not, and the message shows the value as given: 1e308
    // is not truncated first.
    EXPECT_EQ(CheckOne(11.0, count), "F: x must be a finite number from 0 to 10, got 11");
    EXPECT_EQ(CheckOne(-1.0, count), "F: x must be a finite number from 0 to 10, got -1");
    EXPECT_EQ(CheckOne(1e308, count), "F: x must be a finite number from 0 to 10, got 1e+308");
    EXPECT_EQ(CheckOne(kNaN, count), "F: x must be a finite number from 0 to 10, got nan");
}

// CheckIndex with 3 takes 0 to 2 after truncation toward zero. Refusals use the interpreter's
// bad-argument form, with '?' since the function was pushed without a name.
TEST(ArgumentChecks, IndicesRefuseNonFiniteValues) {
    auto index = [](lua_State* L, int arg) { return static_cast<double>(CheckIndex(L, arg, 3)); };
    EXPECT_EQ(CheckOne(2.9, index), "ok 2");
    EXPECT_EQ(CheckOne(-0.5, index), "ok 0");
    for (double bad : {3.0, -1.0, kNaN, kInf, -kInf})
        EXPECT_EQ(CheckOne(bad, index), "bad argument #2 to '?' (index out of range)") << bad;
}

// The boundary of the script functions turns every C++ exception of a call
// into a script error the script can catch, with a message; none reaches the
// interpreter, which would report it as "(error object is a table value)".
TEST(ScriptBoundary, ExceptionsBecomeScriptErrors) {
    // Each lambda throws one kind of failure with no return, so it still converts to
    // lua_CFunction.
    static const luaL_Reg functions[] = {
        {"Length", [](lua_State*) -> int { throw std::length_error("vector::reserve"); }},
        {"Range", [](lua_State*) -> int { throw std::out_of_range("map::at"); }},
        {"Memory", [](lua_State*) -> int { throw std::bad_alloc(); }},
        {"Script", [](lua_State*) -> int { throw CScriptError("cannot do that"); }},
        {"Argument", [](lua_State*) -> int { throw CScriptError("a bad value", 2); }},
        {nullptr, nullptr}};
    // Standard exceptions get the function's name and "internal error". Out of memory is bare,
    // with no position. A CScriptError gets the caller's position, and one carrying an argument
    // number becomes a bad-argument error.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"Length()", "t:1: Length: internal error: vector::reserve"},
        {"Range()", "t:1: Range: internal error: map::at"},
        {"Memory()", "out of memory"},
        {"Script()", "t:1: cannot do that"},
        {"Argument(1, 2)", "t:1: bad argument #2 to 'Argument' (a bad value)"},
    };
    lua_State* L = luaL_newstate();
    // pcall and assert in the chunks come from the standard libraries.
    luaL_openlibs(L);
    AddGlobalFunctions(L, functions);
    for (const auto& c : cases) {
        // The script catches the error itself, so a message the script cannot catch would make the
        // outer call at the next lines fail instead.
        const std::string chunk = "local ok, message = pcall(function() " + std::string(c.call) +
                                  " end) assert(not ok) return message";
        // The chunk name "=t" gives the "t:1:" prefix of the messages.
        ASSERT_EQ(luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "=t"), LUA_OK);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
        // A message that is not a string, such as a table, fails here with the call named.
        ASSERT_EQ(lua_type(L, -1), LUA_TSTRING) << c.call;
        EXPECT_EQ(std::string(lua_tostring(L, -1)), c.message);
        // Popping the message keeps the stack balanced from one case to the next.
        lua_pop(L, 1);
    }
    lua_close(L);
}

} // namespace
