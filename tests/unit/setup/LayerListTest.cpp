// The slab list, the named layer list and the slab script functions that
// take atom handles.
#include "setup/LayerList.h"
#include "script/AtomHandles.h"
#include "script/LuaHeaders.h"
#include "script/Registry.h"
#include "script/ScriptContext.h"
#include "setup/CSimulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tessarin;
using namespace tessarin::lua;

namespace {

// Tests the simulation's slab list, its list of named layer specifications and the script
// functions that fill slabs with atom handles. Spec builds a layer entry of a given kind whose
// structure text comes from MakeText. AddSlabs, ClearSlabs, AddOrReplaceLayer and FindLayer are
// driven directly on a CSimulation. The AddAtomBinding fixture points a ScriptContext at its own
// CSimulation before it creates the interpreter, so the vovu.slab calls in its Lua chunks change
// that same sim, which the tests then read back. SetUp makes two atom handles afresh for each
// test.
CLayerSpec Spec(int kind, const char* text) {
    CLayerSpec entry;
    entry.kind = kind;
    entry.structure = MakeText(text);
    return entry;
}

TEST(SlabList, AddSlabsAndClear) {
    CSimulation sim;
    // A count of zero or below adds nothing, so the list is still empty after both calls.
    AddSlabs(sim, 0, 5.0);
    AddSlabs(sim, -1, 5.0);
    EXPECT_EQ(sim.slabs.size(), 0);
    // Each of the two slabs gets the full thickness given. Its dL and dR both sit at half of it on
    // z (4.0 gives 2.0), with no in-plane offset and no atoms.
    AddSlabs(sim, 2, 4.0);
    ASSERT_EQ(sim.slabs.size(), 2);
    for (const CSlab& slab : sim.slabs) {
        EXPECT_EQ(slab.thickness, 4.0);
        EXPECT_EQ(slab.dL.z, 2.0);
        EXPECT_EQ(slab.dR.z, 2.0);
        EXPECT_EQ(slab.dL.x, 0.0);
        EXPECT_EQ(slab.atoms.size(), 0);
    }
    // Clearing slabs must leave the layer list and the structure text alone, and the list must
    // still accept new slabs afterwards.
    AddOrReplaceLayer(sim, "A", Spec(kLayerCrystal, "0,1"));
    sim.structure = MakeText("A,1");
    ClearSlabs(sim);
    EXPECT_EQ(sim.slabs.size(), 0);
    EXPECT_EQ(sim.layers.size(), 1);
    EXPECT_STREQ(TextOf(sim.structure), "A,1");
    AddSlabs(sim, 1, 2.0);
    EXPECT_EQ(sim.slabs.size(), 1);
}

TEST(LayerList, AddOrReplaceKeepsThePosition) {
    CSimulation sim;
    // The return value is the entry's index. An empty name is an ordinary name and gets its own
    // entry.
    EXPECT_EQ(AddOrReplaceLayer(sim, "A", Spec(kLayerCrystal, "1")), 0);
    EXPECT_EQ(AddOrReplaceLayer(sim, "B", Spec(kLayerCrystal, "2")), 1);
    EXPECT_EQ(AddOrReplaceLayer(sim, "", Spec(kLayerCrystal, "3")), 2);
    CLayerSpec rough = Spec(kLayerInterface, "0");
    rough.bottomStructure = MakeText("1");
    rough.thickness = 10.0;
    rough.roughness = 3.0;
    rough.slices = 5;
    // Reusing a name overwrites that entry in place and returns its old index instead of
    // appending, so the list stays at three entries. The entry then holds the new kind,
    // bottomStructure and slices.
    EXPECT_EQ(AddOrReplaceLayer(sim, "A", rough), 0);
    EXPECT_EQ(AddOrReplaceLayer(sim, "B", Spec(kLayerHomogeneous, "0")), 1);

    ASSERT_EQ(sim.layers.size(), 3);
    ASSERT_EQ(sim.layerNames.size(), 3);
    EXPECT_STREQ(TextOf(sim.layerNames[0]), "A");
    EXPECT_EQ(sim.layers[0].kind, kLayerInterface);
    EXPECT_STREQ(TextOf(sim.layers[0].bottomStructure), "1");
    EXPECT_EQ(sim.layers[0].slices, 5);
    EXPECT_EQ(sim.layers[1].kind, kLayerHomogeneous);
    EXPECT_STREQ(TextOf(sim.layers[1].structure), "0");
    EXPECT_STREQ(TextOf(sim.layers[2].structure), "3");
}

TEST(LayerList, NamesMatchExactly) {
    CSimulation sim;
    AddOrReplaceLayer(sim, "AB", Spec(kLayerCrystal, "1"));
    AddOrReplaceLayer(sim, "A", Spec(kLayerCrystal, "2"));
    AddOrReplaceLayer(sim, "", Spec(kLayerCrystal, "3"));
    // Matching is exact and case-sensitive: "A" does not hit "AB", "a" hits nothing, and "ABC" is
    // not found even though it begins with "AB".
    EXPECT_EQ(FindLayer(sim, "AB"), 0);
    EXPECT_EQ(FindLayer(sim, "A"), 1);
    EXPECT_EQ(FindLayer(sim, ""), 2);
    EXPECT_EQ(FindLayer(sim, "a"), -1);
    EXPECT_EQ(FindLayer(sim, "ABC"), -1);
    EXPECT_EQ(FindLayer(sim, "ABC", 1), 1); // the first `length` characters only
    // With length 2 the name compared is "AB", which is entry 0.
    EXPECT_EQ(FindLayer(sim, "ABC", 2), 0);
}

// vovu.slab.AddAtom through the interpreter, with two scattering-factor
// atoms made by vovu.atom.
class AddAtomBinding : public testing::Test {
protected:
    // The context must point at sim before CreateInterpreter, so that the bindings act on this
    // fixture's simulation. The two handles are read back as CAtom pointers, so the tests can
    // compare slab contents with them.
    void SetUp() override {
        context.simulation = &sim;
        L = CreateInterpreter(context);
        EXPECT_EQ(Run("atom = vovu.atom.NewScatteringFactorAtom(1, 0)\n"
                      "other = vovu.atom.NewScatteringFactorAtom(2, 0)"),
                  "");
        atom = Global("atom");
        other = Global("other");
    }
    // This closes the interpreter before the fixture's members, sim and context included, are
    // destroyed.
    void TearDown() override { lua_close(L); }
    // Runs the chunk; the error text, or "" on success.
    std::string Run(const char* chunk) {
        // The chunk name "=t" makes Lua prefix its messages with "t:1:", and the expected errors
        // rely on that. A load failure skips the call and leaves its message on the stack, just as
        // a runtime error does.
        if (luaL_loadbuffer(L, chunk, std::strlen(chunk), "=t") == LUA_OK &&
            lua_pcall(L, 0, 0, 0) == LUA_OK)
            return "";
        std::string error = lua_tostring(L, -1);
        // Popping the message keeps the stack balanced across repeated Run calls.
        lua_pop(L, 1);
        return error;
    }
    // The atom of the handle in global `name`.
    CAtom* Global(const char* name) {
        lua_getglobal(L, name);
        // The value is converted while it is still on the stack, then popped, so Global leaves the
        // stack as it found it.
        CAtom* handle = ToAtom(L, -1);
        lua_pop(L, 1);
        return handle;
    }

    CSimulation sim;
    ScriptContext context;
    CAtom* atom = nullptr;
    CAtom* other = nullptr;
    lua_State* L = nullptr;
};

TEST_F(AddAtomBinding, AppendsInCallOrder) {
    // Indices are zero-based and a fractional index is truncated. So 1.9 lands in slab 1, which
    // ends with three atoms, and slab 0 gets the last call's atom.
    ASSERT_EQ(Run("vovu.slab.AddSlabs(2, 3)\n"
                  "vovu.slab.AddAtom(1, atom, Vec3(1, 2, 3))\n"
                  "vovu.slab.AddAtom(1.9, other, Vec3(4, 5, 6))\n"
                  "vovu.slab.AddAtom(1, atom, Vec3(7, 8, 9))\n"
                  "vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))"),
              "");
    ASSERT_EQ(sim.slabs[1].atoms.size(), 3);
    ASSERT_NE(atom, nullptr);
    ASSERT_NE(other, nullptr);
    // The same handle may appear more than once. Atoms and positions are parallel lists appended
    // in call order.
    EXPECT_EQ(sim.slabs[1].atoms[0], atom);
    EXPECT_EQ(sim.slabs[1].atoms[1], other);
    EXPECT_EQ(sim.slabs[1].atoms[2], atom);
    ASSERT_EQ(sim.slabs[1].positions.size(), 3);
    EXPECT_EQ(sim.slabs[1].positions[1].x, 4.0);
    EXPECT_EQ(sim.slabs[1].positions[2].z, 9.0);
    EXPECT_EQ(sim.slabs[0].atoms.size(), 1);
}

TEST_F(AddAtomBinding, RefusesBadArgumentsAndChangesNothing) {
    ASSERT_EQ(Run("vovu.slab.AddSlabs(2, 3)"), "");
    // A light userdata holding the address of a real model is still no atom.
    lua_pushlightuserdata(L, atom);
    lua_setglobal(L, "address");
    struct Case {
        const char* chunk;
        const char* error;
    };
    // Each case must fail with exactly this message. With two slabs the valid indices are 0 and 1,
    // and the first two cases step just outside each end.
    const Case cases[] = {
        {"vovu.slab.AddAtom(2, atom, Vec3(0, 0, 0))",
         "t:1: bad argument #1 to 'AddAtom' (index out of range)"},
        {"vovu.slab.AddAtom(-1, atom, Vec3(0, 0, 0))",
         "t:1: bad argument #1 to 'AddAtom' (index out of range)"},
        {"vovu.slab.AddAtom(0, 5, Vec3(0, 0, 0))", "t:1: Second argument is not an atomtype"},
        {"vovu.slab.AddAtom(0, Vec3(0, 0, 0), Vec3(0, 0, 0))",
         "t:1: Second argument is not an atomtype"},
        {"vovu.slab.AddAtom(0, address, Vec3(0, 0, 0))", "t:1: Second argument is not an atomtype"},
        // A value of the handles' size given their metatable: the address it
        // holds is no model of the run's store.
        {"vovu.slab.AddAtom(0, debug.setmetatable(Vec3(1, 2, 3), getmetatable(atom)), "
         "Vec3(0, 0, 0))",
         "t:1: Second argument is not an atomtype"},
        {"vovu.slab.AddAtom(0, atom, Vec2(0, 0))",
         "t:1: bad argument #3 to 'AddAtom' (Lua.vec3 expected, got Lua.vec2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.chunk), c.error) << c.chunk;
    }
    // None of the refused calls may leave a partial entry in either slab.
    EXPECT_EQ(sim.slabs[0].atoms.size(), 0);
    EXPECT_EQ(sim.slabs[1].atoms.size(), 0);
    // After Clear there are no slabs, so index 0 itself is out of range.
    ASSERT_EQ(Run("vovu.slab.Clear()"), "");
    EXPECT_EQ(Run("vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))"),
              "t:1: bad argument #1 to 'AddAtom' (index out of range)");
}

} // namespace
