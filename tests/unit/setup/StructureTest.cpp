// Structure expressions: tokens, the shared walk, expansion and averaging.
#include "setup/Structure.h"
#include "atoms/IsotropicAtoms.h"
#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include "support/CollectedMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessarin;

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The tokens of text in a compact form: i<value> index, n<word> name,
// g<count> group, e end, "," separator, ! error; read until the end of the
// text (an end token there) or an error, whose message goes to *error.
std::string Tokens(const char* text, std::string* error) {
    // The tokens gather here, each one after the first preceded by a single blank, so an expected
    // string such as "i0 g2 i1 e" lists tokens in reading order.
    std::string out;
    size_t position = 0;
    // The guard caps the loop at 100 tokens, so a reader that never reaches the end of the text
    // cannot hang the test; that case falls through to the "(no end)" result below.
    for (int guard = 0; guard < 100; ++guard) {
        // ReadStructureToken advances position past what it read. The end check below reads
        // text[position] after the call, which only works because the position moved.
        StructureToken token = ReadStructureToken(text, position);
        if (!out.empty()) out += ' ';
        switch (token.kind) {
        case TokenKind::kIndex:
            out += "i" + std::to_string(token.value);
            break;
        case TokenKind::kName:
            out += "n" + token.word;
            break;
        case TokenKind::kGroup:
            out += "g" + std::to_string(token.value);
            break;
        case TokenKind::kSeparator:
            out += ",";
            break;
        // An end token also comes at a ")" that closes a group, not only at the end of the text.
        // For "0),1" the loop records "i0 e", keeps reading ", i1", and stops only at the final
        // "e" where position is on the terminating NUL.
        case TokenKind::kEnd:
            out += "e";
            if (text[position] == '\0') return out;
            break;
        case TokenKind::kError:
            *error = token.error;
            return out + "!";
        }
    }
    // This is reached only after 100 tokens with no end at the NUL, so the mismatch shows in the
    // failing expectation instead of as a hang.
    return out + " (no end)";
}

struct TokenCase {
    const char* text;
    const char* tokens;
    const char* error; // the expected message
};

// Each entry gives a text, its compact token string as built by Tokens, and the exact error
// message. An empty message means the reader reported no error.
TEST(StructureTokens, TableOfTexts) {
    const TokenCase cases[] = {
        {"", "e", ""},
        {"0,2*(1,2),0", "i0 g2 i1 i2 e , i0 e", ""}, // a comma after a word is part of its token
        {"0 1", "i1 e", ""},                         // blanks do not end a word
        {"1 2", "i12 e", ""},
        {"(0,1)", "g1 i0 i1 e", ""},
        {"2 * ( 1 )", "g2 i1 e", ""},
        {"2*(0", "g2 i0 e", ""},
        {"0),1", "i0 e , i1 e", ""},
        {"A_b,c", "nA_b nc e", ""},
        {"_x", "n_x e", ""},
        {"12x3", "i12 e", ""}, // the value stops at the first non-digit
        {"-3.5", "i35 e", ""}, // signs and dots are skipped
        {",,", ", , e", ""},
        {" ,0", ", i0 e", ""},
        {"  ", "e", ""},
        {"2 *.(0)", "g2 i0 e", ""}, // skipped characters may stand between "*" and "("
        // A "*" must be followed by its "(": not by a word, a separator, a
        // ")" or the end (these once made a count of the whole word, or a
        // group repeating nothing).
        {"2*,0", "!", "Error: Expect '(' after '*' in 2*,0 at position 0\n"},
        {"2*", "!", "Error: Expect '(' after '*' in 2* at position 0\n"},
        {"12*0", "!", "Error: Expect '(' after '*' in 12*0 at position 1\n"},
        {"0,3*A", "i0 !", "Error: Expect '(' after '*' in 0,3*A at position 2\n"},
        {"2*3(0)", "!", "Error: Expect '(' after '*' in 2*3(0) at position 0\n"},
        {"2 * )", "!", "Error: Expect '(' after '*' in 2 * ) at position 1\n"},
        {"(1,4* ", "g1 i1 !", "Error: Expect '(' after '*' in (1,4*  at position 3\n"},
        {"A)", "nA e", ""},
        {"3(", "!", "Error: Expect '*' in 3( at position 0\n"},
        {"A (", "!", "Error: Expect '*' in A ( at position 1\n"},
        {"*(", "!", "Error: Cannot parse number int *( at position -1\n"},
        {"a*(0)", "!", "Error: Cannot parse number int a*(0) at position 0\n"},
        {"2**(0)", "!", "Error: Cannot parse number int 2**(0) at position 1\n"},
        {"0,x*(1)", "i0 !", "Error: Cannot parse number int 0,x*(1) at position 2\n"},
    };
    // err starts empty and is written only on an error token, so the "" expected in the error
    // column checks that no error occurred.
    for (const TokenCase& c : cases) {
        std::string err;
        std::string tokens = Tokens(c.text, &err);
        EXPECT_EQ(tokens, c.tokens) << "text \"" << c.text << "\"";
        EXPECT_EQ(err, c.error) << "text \"" << c.text << "\"";
    }
}

// Nesting: at most kMaxStructureDepth groups inside each other, checked as a
// group opens, so a deep text cannot exhaust the stack; the limit counts
// open groups, not groups in a row.
TEST(StructureExpand, NestingDepthIsBounded) {
    // slabs is the number of slabs the expansion leaves in the list. After a depth error this is
    // still whatever came before the deep part, as the "0,"-prefixed case expects 1.
    struct Case {
        std::string text;
        size_t slabs;
        const char* error;
    } cases[] = {
        {std::string(200, '(') + "1", 1, ""},
        {std::string(201, '(') + "1", 0,
         "Error: Structure nested deeper than 200 levels at position 200\n"},
        {std::string(30000, '(') + "0", 0,
         "Error: Structure nested deeper than 200 levels at position 200\n"},
        {"0," + std::string(300, '(') + "0", 1,
         "Error: Structure nested deeper than 200 levels at position 202\n"},
    };
    // A thousand groups side by side, each only one level deep, show that the depth limit counts
    // groups open at once, not groups in total.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "(0)";
    for (const Case& c : cases) {
        CVector<int> slabs;
        CCollectedMessages messages;
        // The 3 bounds the slab indices: 0 to 2 are accepted, while the expansion table below
        // refuses "0,3" with "Index 3 out of range".
        const bool ok = ExpandStructure(c.text.c_str(), 3, slabs, messages.Handler());
        EXPECT_EQ(messages.text, c.error) << c.text.size();
        // The call succeeds exactly when no message is expected, so every refusal must come with a
        // message through the handler.
        EXPECT_EQ(ok, c.error[0] == '\0');
        EXPECT_EQ(static_cast<size_t>(slabs.size()), c.slabs);
    }
    CVector<int> slabs;
    // No handler is given here, since this text is expected to expand without any message.
    EXPECT_TRUE(ExpandStructure(many.c_str(), 3, slabs, {}));
    EXPECT_EQ(slabs.size(), 1000);
}

// A run of digits larger than an int does not wrap. Its value stops at 2147483647, the largest
// int, and it is still read as an index token.
TEST(StructureTokens, HugeIndexSaturates) {
    size_t position = 0;
    StructureToken token = ReadStructureToken("99999999999999999999", position);
    EXPECT_EQ(token.kind, TokenKind::kIndex);
    EXPECT_EQ(token.value, 2147483647);
}

// Each entry gives a text, the slab indices expected in order, whether expansion succeeds, and the
// handler's exact text.
struct ExpandCase {
    const char* text;
    std::vector<int> slabs;
    bool ok;
    const char* error;
};

TEST(StructureExpand, TableOfTexts) {
    const ExpandCase cases[] = {
        {"", {}, true, ""},
        {"0,2*(1,2),0", {0, 1, 2, 1, 2, 0}, true, ""},
        {"0 1", {1}, true, ""},
        {"(0,1)", {0, 1}, true, ""},
        {"1*(0,1)", {0, 1}, true, ""},
        {"0*(1)", {}, true, ""},
        {"2*(0", {0, 0}, true, ""},
        {"0),1", {0}, true, ""},
        {"2*(0,3*(1)),2", {0, 1, 1, 1, 0, 1, 1, 1, 2}, true, ""},
        {"1,,2", {1, 2}, true, ""},
        {"2*()", {}, true, ""},
        {"5", {}, false, "Error while parsing structure: Index 5 out of range\n"},
        {"0,3", {0}, false, "Error while parsing structure: Index 3 out of range\n"},
        {"1 2", {}, false, "Error while parsing structure: Index 12 out of range\n"},
        {"0*(7)", {}, false, "Error while parsing structure: Index 7 out of range\n"},
        {"0,2*(1,9)", {0}, false, "Error while parsing structure: Index 9 out of range\n"},
        {"A", {}, false, "Error: Variables are currently not supported in this mode\n"},
        {"0,2*(1,A)", {0}, false, "Error: Variables are currently not supported in this mode\n"},
        {"0,3(", {0}, false, "Error: Expect '*' in 0,3( at position 2\n"},
        {"1,12*0", {1}, false, "Error: Expect '(' after '*' in 1,12*0 at position 3\n"},
        {"2*(1,2*3(0))", {}, false, "Error: Expect '(' after '*' in 2*(1,2*3(0)) at position 5\n"},
        // Limits: refused before the list grows; what came before stays.
        {"0,2000000000*(0)",
         {0},
         false,
         "Error: Repetition count at position 13 is above 1000000000\n"},
        {"0,1000*(1000*(1000*(0)))",
         {0},
         false,
         "Error: Structure expands to more than 1000000 slabs\n"},
        {"1,0*(1000*(1000*(2)))", {1}, true, ""},
        {"2,1000*(999*(0),1001*(1))",
         {2},
         false,
         "Error: Structure expands to more than 1000000 slabs\n"},
    };
    for (const ExpandCase& c : cases) {
        CVector<int> slabs;
        CCollectedMessages messages;
        // stderr is captured around the call, so any printing outside the message handler fails
        // the test.
        CaptureStderr();
        bool ok = ExpandStructure(c.text, 3, slabs, messages.Handler());
        EXPECT_EQ(GetCapturedStderr(), "") << "the library prints nothing";
        const std::string& err = messages.text;
        EXPECT_EQ(ok, c.ok) << "text \"" << c.text << "\"";
        EXPECT_EQ(err, c.error) << "text \"" << c.text << "\"";
        // The list is compared as a std::vector so a failure prints its contents. Failing cases
        // expect the slabs expanded before the error, e.g. "0,3" leaves {0}.
        EXPECT_EQ(std::vector<int>(slabs.begin(), slabs.end()), c.slabs)
            << "text \"" << c.text << "\"";
    }
}

// Records what the walk hands over: "s<slab>#<number>" for slabs, "n<name>",
// "g<count>[...]" for groups; optionally leaves groups unwalked.
class RecordingLevel : public CStructureLevel {
public:
    // out is held by reference, so the levels created for nested groups append to the one string
    // the test reads.
    RecordingLevel(std::string& out, bool walkGroups, bool failOnNames = false)
        : m_out(out), m_walkGroups(walkGroups), m_failOnNames(failOnNames) {}
    // number counts slabs only within the current level: groups and names do not advance it. In
    // "0,1,2*(...),1" the last slab is therefore s1#2, and inside the group the counting starts
    // again at s2#0.
    bool Slab(int slab, int number) override {
        m_out += "s" + std::to_string(slab) + "#" + std::to_string(number) + " ";
        return true;
    }
    bool Name(const char* name, int) override {
        // Returning false here stops the walk, which AnErrorAbandonsAllLevels relies on.
        if (m_failOnNames) return false;
        m_out += std::string("n") + name + " ";
        return true;
    }
    // The contents are walked once whatever the count, so "g2[ ... ]" records a twice-repeated
    // group's slabs a single time.
    bool Group(int count, CGroupContents& contents) override {
        m_out += "g" + std::to_string(count) + "[ ";
        bool ok = true;
        if (m_walkGroups) {
            // The inner level shares out and the reports target, so errors inside the group reach
            // the same string as those of the outer level.
            RecordingLevel inner(m_out, true, m_failOnNames);
            inner.reports = reports;
            ok = contents.Walk(inner);
        }
        m_out += "] ";
        // The inner walk's failure is passed up, so one failing name abandons every enclosing
        // level.
        return ok;
    }

    // Where the walk's messages go (none: dropped).
    void Report(const std::string& message) override {
        if (reports != nullptr) *reports += message;
    }
    std::string* reports = nullptr;

private:
    std::string& m_out;
    bool m_walkGroups;
    bool m_failOnNames;
};

TEST(StructureWalk, SlabsAreNumberedWithinEachLevel) {
    std::string out;
    RecordingLevel level(out, true);
    // Traced: "0" and "1" give s0#0 and s1#1. The group prints g2[ with s2#0, nX, s0#1 and the
    // one-fold group g1[ s1#0 ]. The final "1" is s1#2.
    ASSERT_TRUE(WalkStructure("0,1,2*(2,X,0,(1)),1", 3, level));
    EXPECT_EQ(out, "s0#0 s1#1 g2[ s2#0 nX s0#1 g1[ s1#0 ] ] s1#2 ");
}

TEST(StructureWalk, UnwalkedGroupsAreStillReadAndChecked) {
    std::string out;
    RecordingLevel level(out, false);
    // With groups unwalked, nothing inside "2*(...)" is recorded, not even the nested "(1)". The
    // walk still reads past the group to reach s2#0.
    ASSERT_TRUE(WalkStructure("2*(0,(1),1),2", 3, level));
    EXPECT_EQ(out, "g2[ ] s2#0 ");

    out.clear();
    std::string reports;
    level.reports = &reports;
    // Index 9 lies inside the unwalked group, yet it still makes the whole walk fail.
    EXPECT_FALSE(WalkStructure("2*(0,9),2", 3, level));
    // Reported to the level of the group left unwalked.
    EXPECT_EQ(reports, "Error while parsing structure: Index 9 out of range\n");
    // The walk stops at the group, so the trailing ",2" is never recorded.
    EXPECT_EQ(out, "g2[ ] ");
}

TEST(StructureWalk, AnErrorAbandonsAllLevels) {
    std::string out;
    RecordingLevel level(out, true, true); // fails on names
    // The name X fails inside the inner group: g3[ closes at once, then the outer group closes.
    // Neither the ",2" inside nor the final ",0" is reached.
    EXPECT_FALSE(WalkStructure("0,2*(1,3*(X,2)),0", 3, level));
    EXPECT_EQ(out, "s0#0 g2[ s1#0 g3[ ] ] ");
}

// Slabs of fixed-factor atoms; the value of an atom is its factor, so the
// averaging is checked without preparing any atom model.
class AverageFixture : public testing::Test {
protected:
    // Slab 0 is 2 thick, with atoms of factor 1+0.5i and 10, so its sum is 11+0.5i. Slab 1 is 3
    // thick, with one atom of 100-2i.
    void SetUp() override {
        AddSlabs(sim, 2, 0.0);
        sim.slabs[0].thickness = 2.0;
        sim.slabs[1].thickness = 3.0;
        AddAtomToSlab(sim.slabs[0], &atoms[0], Vec3{});
        AddAtomToSlab(sim.slabs[0], &atoms[1], Vec3{});
        AddAtomToSlab(sim.slabs[1], &atoms[2], Vec3{});
    }
    void AddLayer(const char* name, int kind, const char* text) {
        CLayerSpec entry;
        entry.kind = kind;
        entry.structure = MakeText(text);
        AddOrReplaceLayer(sim, name, entry);
    }
    // Its messages go to messages.text (cleared first).
    bool Average(const char* text, Complex& sum, double& thickness) {
        // Clearing first leaves messages.text holding only this call's messages, which the tests
        // compare exactly.
        messages.text.clear();
        sim.messages = messages.Handler();
        // The model is frozen on every call, so layers added in a test body after SetUp are seen.
        const CModel model = FreezeModel(sim);
        return AverageStructure(
            model, ParseModelText(model, text),
            [](const CAtom& atom) { return dynamic_cast<const CScatteringFactorAtom&>(atom).f; },
            sum, thickness);
    }

    CSimulation sim;
    CCollectedMessages messages;
    CScatteringFactorAtom atoms[3] = {CScatteringFactorAtom(Complex(1.0, 0.5)),
                                      CScatteringFactorAtom(Complex(10.0, 0.0)),
                                      CScatteringFactorAtom(Complex(100.0, -2.0))};
};

TEST_F(AverageFixture, SumsAtomsAndThicknessWithGroupsAndCrystals) {
    AddLayer("C", kLayerCrystal, "1,2*(0)");
    struct Case {
        const char* text;
        Complex sum;
        double thickness;
    };
    // s0 and s1 are the per-slab sums from SetUp.
    const Complex s0 = Complex(11.0, 0.5), s1 = Complex(100.0, -2.0);
    // Worked example: "3*(0,2*(1))" gives 3·(s0+2·s1) with thickness 3·(2+2·3)=24. Layer C
    // ("1,2*(0)") gives s1+2·s0 over 3+4=7. "2*(C),C" repeats C three times, for 21.
    const Case cases[] = {
        {"", Complex(), 0.0},
        {"0", s0, 2.0},
        {"0,1", s0 + s1, 5.0},
        {"3*(0,2*(1))", s0 * 3.0 + s1 * 6.0, 24.0},
        {"0*(0,1)", Complex(), 0.0},
        {"C", s1 + s0 * 2.0, 7.0},
        {"2*(C),C", (s1 + s0 * 2.0) * 3.0, 21.0},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1, so the "" case shows they are set to zero rather than left as
        // they were.
        Complex sum(-1.0, -1.0);
        double thickness = -1.0;
        ASSERT_TRUE(Average(c.text, sum, thickness)) << c.text;
        EXPECT_DOUBLE_EQ(sum.re, c.sum.re) << c.text;
        EXPECT_DOUBLE_EQ(sum.im, c.sum.im) << c.text;
        EXPECT_DOUBLE_EQ(thickness, c.thickness) << c.text;
    }
}

TEST_F(AverageFixture, RefusesNamesThatCannotBeAveraged) {
    AddLayer("H", kLayerHomogeneous, "0");
    AddLayer("I", kLayerInterface, "0");
    AddLayer("Self", kLayerCrystal, "0,Self");
    AddLayer("A", kLayerCrystal, "B");
    AddLayer("B", kLayerCrystal, "1,2*(A)");
    const char* homogeneous =
        "Error: Building homogeneous slabs by using homogeneous slabs is not supported yet.\n";
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0,Missing", "Error: Variable Missing not found\n"},
        {"H", homogeneous},
        {"2*(I)", homogeneous},
        {"Self", "Error: Variable Self contains itself\n"},
        {"A", "Error: Variable A contains itself\n"},
        {"0,7", "Error while parsing structure: Index 7 out of range\n"},
    };
    for (const Case& c : cases) {
        Complex sum;
        double thickness = 0.0;
        EXPECT_FALSE(Average(c.text, sum, thickness)) << c.text;
        EXPECT_EQ(messages.text, c.error) << c.text;
    }
}

} // namespace

// Named crystals inside an averaged text nest like groups: a chain of them
// (each naming the one before) and groups around them count together.
TEST_F(AverageFixture, NestingThroughNamedCrystalsIsBounded) {
    // C0 is slab 1, 3 thick. Each C1 to C300 names the one before it, so Cn reaches C0 through n
    // named crystals.
    AddLayer("C0", kLayerCrystal, "1");
    for (int i = 1; i <= 300; ++i)
        AddLayer(("C" + std::to_string(i)).c_str(), kLayerCrystal,
                 ("C" + std::to_string(i - 1)).c_str());
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"C198", ""},
        {"C199", "Error: Structure nested deeper than 200 levels in variable C0\n"},
        {"(C198)", "Error: Structure nested deeper than 200 levels in variable C0\n"},
        {"C300", "Error: Structure nested deeper than 200 levels in variable C101\n"},
        {"C100,50*(" + std::string(98, '(') + "C0", ""},
        {std::string(199, '(') + "C0",
         "Error: Structure nested deeper than 200 levels in variable C0\n"},
        {std::string(201, '(') + "C0",
         "Error: Structure nested deeper than 200 levels at position 200\n"},
    };
    // ok must match an empty expected message, as in the expansion depth test.
    for (const Case& c : cases) {
        Complex sum;
        double thickness = 0.0;
        const bool ok = Average(c.text.c_str(), sum, thickness);
        EXPECT_EQ(messages.text, c.error) << c.text;
        EXPECT_EQ(ok, c.error[0] == '\0') << c.text;
        if (ok) {
            // Both accepted texts reach C0 and nothing else. "C198" is 4 characters long and gives
            // C0's 3.0; the other gives 3 + 50·3 = 153.
            EXPECT_DOUBLE_EQ(thickness, c.text.size() == 4 ? 3.0 : 153.0) << c.text;
        }
    }
}
