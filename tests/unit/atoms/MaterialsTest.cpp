/*
 * Checks the chemical formula parser and material construction through their public calls:
 * ParseChemicalFormula turns a formula text into element numbers and counts or fills an error
 * text, MakeMaterial pairs a parsed formula with a density, and MaterialOpticalConstants gives
 * delta and beta of a material at an energy in eV. Good cases compare the element list in order of
 * first appearance; bad cases compare the whole error message, so any change of wording in the
 * parser must be mirrored here. Limits on counts, nesting depth, density and energy are probed
 * just inside and just outside.
 */
#include "atoms/Materials.h"
#include "atoms/Elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace tessarin;

namespace {

using Composition = std::vector<std::pair<const char*, double>>;

// One accepted formula with the list the parser must produce; the expected counts already include
// group multipliers and the sums of repeated symbols.
struct GoodFormula {
    const char* text;
    Composition expected; // symbol and count, in order of first appearance
};

// One refused formula: the parser must return false and leave exactly this text in the error
// string.
struct BadFormula {
    const char* text;
    const char* message; // the whole error text
};

} // namespace

TEST(ChemicalFormula, ParsesSymbolsCountsAndGroups) {
    const GoodFormula cases[] = {
        {"Si", {{"Si", 1}}},
        {"SiO2", {{"Si", 1}, {"O", 2}}},
        {"Fe0.5Co0.5", {{"Fe", 0.5}, {"Co", 0.5}}},
        {"La0.7Sr0.3MnO3", {{"La", 0.7}, {"Sr", 0.3}, {"Mn", 1}, {"O", 3}}},
        {"Mg.5O", {{"Mg", 0.5}, {"O", 1}}},
        {"C12H22O11", {{"C", 12}, {"H", 22}, {"O", 11}}},
        {"CH3CH3", {{"C", 2}, {"H", 6}}},             // repeated elements are summed
        {"Ca(OH)2", {{"Ca", 1}, {"O", 2}, {"H", 2}}}, // groups multiply
        {"(Fe0.5Co0.5)3O4", {{"Fe", 1.5}, {"Co", 1.5}, {"O", 4}}},
        {"Al2(SO4)3", {{"Al", 2}, {"S", 3}, {"O", 12}}},
        {"K((CN)2)2", {{"K", 1}, {"C", 4}, {"N", 4}}}, // nested groups
        {"OSiO", {{"O", 2}, {"Si", 1}}},
        {" Si O2 ", {{"Si", 1}, {"O", 2}}}, // blanks between tokens
        {"Co", {{"Co", 1}}},                // not C + O
        {"CO", {{"C", 1}, {"O", 1}}},
        {"SI", {{"S", 1}, {"I", 1}}}, // case matters: sulphur iodide, not silicon
    };
    for (const GoodFormula& c : cases) {
        SCOPED_TRACE(c.text);
        CChemicalFormula formula;
        std::string error;
        // An ASSERT in the loop ends the whole test at the first refused formula, so the later
        // cases only run once the earlier ones pass.
        ASSERT_TRUE(ParseChemicalFormula(c.text, &formula, &error)) << error;
        EXPECT_EQ(formula.text, c.text);
        ASSERT_EQ(formula.elements.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The expected symbol is turned into its atomic number through FindElement, so the
            // parser is checked against the same element table it reads; "SI" must thus give Z of
            // S then Z of I.
            EXPECT_EQ(formula.elements[i].Z, FindElement(c.expected[i].first)->Z);
            // DOUBLE_EQ allows a few units of rounding, needed for products such as 0.5 times 3
            // and decimals such as 0.7.
            EXPECT_DOUBLE_EQ(formula.elements[i].count, c.expected[i].second);
        }
    }
}

TEST(ChemicalFormula, BadFormulasNameTheToken) {
    // Lowercase letters join the capital before them, so "sio2" is refused as the single token
    // 'sio'; a dot with no digits after it is a bad count, while a second dot after a full count
    // is an unexpected character.
    const BadFormula cases[] = {
        {"", "empty chemical formula in formula ''"},
        {"   ", "empty chemical formula in formula '   '"},
        {"XxO2", "unknown element 'Xx' in formula 'XxO2'"},
        {"sio2", "unknown element 'sio' in formula 'sio2'"},
        {"Si-O", "unexpected '-' in formula 'Si-O'"},
        {"2Si", "unexpected '2' in formula '2Si'"},
        {"Si(O2", "unmatched '(' in formula 'Si(O2'"},
        {"SiO2)", "unmatched ')' in formula 'SiO2)'"},
        {"()", "empty group '()' in formula '()'"},
        {"Si0", "count '0' of Si is not positive in formula 'Si0'"},
        {"Si0.0O", "count '0.0' of Si is not positive in formula 'Si0.0O'"},
        {"(SiO)0", "count '0' of group is not positive in formula '(SiO)0'"},
        {"Si1.", "bad count '1.' in formula 'Si1.'"},
        {"Fe1.2.3", "unexpected '.' in formula 'Fe1.2.3'"},
        {"NpO2", "element 'Np' has no built-in scattering factors in formula 'NpO2'"},
        {"Uuo", "element 'Uuo' has no built-in scattering factors in formula 'Uuo'"},
    };
    for (const BadFormula& c : cases) {
        SCOPED_TRACE(c.text);
        CChemicalFormula formula;
        std::string error;
        EXPECT_FALSE(ParseChemicalFormula(c.text, &formula, &error));
        EXPECT_EQ(error, c.message);
    }
}

// `depth` groups around the text, each with the count `count`.
std::string Nested(const std::string& text, int depth, const std::string& count) {
    // For example Nested("Si", 2, "2") gives "((Si)2)2", and an empty count gives groups with no
    // count at all.
    std::string nested(depth, '(');
    nested += text;
    for (int i = 0; i < depth; ++i)
        nested += ")" + count;
    return nested;
}

// Counts lie from 1e-6 to 1e6 and groups nest at most 16 deep, so that every
// product of counts stays an ordinary number; a count of many digits is
// named by its first 24 and its length.
TEST(ChemicalFormula, CountsAndNestingHaveLimits) {
    // 400 sevens, far above the largest count, to show how a long count is shortened in the
    // message.
    const std::string many = std::string(400, '7');
    // Has a nonzero digit yet rounds to 0, and is still reported as below the smallest count; only
    // a count of all zeros, as in the next line, is called not positive.
    const std::string tiny = "0." + std::string(398, '0') + "1"; // 1e-399 rounds to 0
    const std::string zeros = "0." + std::string(398, '0');
    const struct {
        std::string text;
        std::string message; // before " in formula '<text>'"
    } cases[] = {
        {"Si1000001", "count '1000001' of Si is above the largest count 1e+06"},
        {"Si0.0000009", "count '0.0000009' of Si is below the smallest count 1e-06"},
        {"(SiO)2000000", "count '2000000' of group is above the largest count 1e+06"},
        {"Si" + many,
         "count '777777777777777777777777...' (400 characters) of Si is above the largest "
         "count 1e+06"},
        {"Si" + tiny,
         "count '0.0000000000000000000000...' (401 characters) of Si is below the smallest "
         "count 1e-06"},
        {"Si" + zeros,
         "count '0.0000000000000000000000...' (400 characters) of Si is not positive"},
        {Nested("Si", 17, "2"), "groups nested deeper than 16 levels"},
        {Nested("Si", 100000, ""), "groups nested deeper than 16 levels"},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the trace, since the nested texts run to hundreds
        // of thousands of characters.
        SCOPED_TRACE(c.text.substr(0, 40));
        CChemicalFormula formula;
        std::string error;
        EXPECT_FALSE(ParseChemicalFormula(c.text, &formula, &error));
        // The expected message repeats the whole formula, even the one 100000 groups deep.
        EXPECT_EQ(error, c.message + " in formula '" + c.text + "'");
    }

    // At the limits: 16 groups of 1e6 around Si1e6 count 1e102 silicon atoms
    // per formula unit, which changes nothing of the medium (the counts
    // scale the molar mass as well): the same optical constants as Si.
    const std::string deepest = Nested("Si1000000", 16, "1000000");
    // `scaled` and `error` are reused across calls, so each MakeMaterial call must overwrite the
    // material it is given.
    CMaterial plain, scaled;
    std::string error;
    ASSERT_TRUE(MakeMaterial("Si", 2.33, &plain, &error)) << error;
    ASSERT_TRUE(MakeMaterial(deepest, 2.33, &scaled, &error)) << error;
    ASSERT_EQ(scaled.formula.elements.size(), 1u);
    // Seventeen factors of 1e6 (sixteen groups and the count of Si) give 1e102, and seventeen
    // factors of 1e-6 give 1e-102.
    EXPECT_DOUBLE_EQ(scaled.formula.elements[0].count, 1e102);
    ASSERT_TRUE(MakeMaterial(Nested("Si0.000001", 16, "0.000001"), 2.33, &scaled, &error));
    EXPECT_DOUBLE_EQ(scaled.formula.elements[0].count, 1e-102);
    for (const std::string& text : {deepest, Nested("Si0.000001", 16, "0.000001")}) {
        ASSERT_TRUE(MakeMaterial(text, 2.33, &scaled, &error)) << error;
        COpticalConstants a, b;
        // Both materials are evaluated at the same energy, so any difference comes only from the
        // scaled counts.
        ASSERT_TRUE(MaterialOpticalConstants(plain, 8048.0, &a, &error));
        ASSERT_TRUE(MaterialOpticalConstants(scaled, 8048.0, &b, &error));
        // The counts cancel in n_j = rho N_A c_j / (c_j m_j); only rounding
        // of the two products differs.
        EXPECT_NEAR(b.delta, a.delta, 1e-14 * a.delta);
        EXPECT_NEAR(b.beta, a.beta, 1e-14 * a.beta);
    }
}

// NaN and infinity are refused with the same wording as zero and negative densities; 100 itself is
// accepted, so the upper limit is inclusive.
TEST(Material, DensityMustBePositiveFiniteAndWithinTheLimit) {
    const struct {
        double density;
        const char* message;
    } cases[] = {
        {0.0, "density 0 of 'Si' is not a positive number of g/cm^3"},
        {-2.33, "density -2.33 of 'Si' is not a positive number of g/cm^3"},
        {std::numeric_limits<double>::quiet_NaN(),
         "density nan of 'Si' is not a positive number of g/cm^3"},
        {std::numeric_limits<double>::infinity(),
         "density inf of 'Si' is not a positive number of g/cm^3"},
        {100.001, "density 100.001 of 'Si' is above the limit of 100 g/cm^3 (the densest element, "
                  "osmium, has 22.6)"},
        {1e300, "density 1e+300 of 'Si' is above the limit of 100 g/cm^3 (the densest element, "
                "osmium, has 22.6)"},
    };
    for (const auto& c : cases) {
        CMaterial material;
        std::string error;
        EXPECT_FALSE(MakeMaterial("Si", c.density, &material, &error));
        EXPECT_EQ(error, c.message);
    }
    CMaterial material;
    std::string error;
    // With a valid density the parser's message comes through unchanged.
    EXPECT_FALSE(MakeMaterial("Qq", 1.0, &material, &error));
    EXPECT_EQ(error, "unknown element 'Qq' in formula 'Qq'");
    EXPECT_TRUE(MakeMaterial("Si", 2.33, &material, &error));
    EXPECT_EQ(material.density, 2.33);
    EXPECT_TRUE(MakeMaterial("Si", 100.0, &material, &error)) << error;
}

TEST(Material, EnergiesOutsideTheElementDataAreRefused) {
    CMaterial material;
    std::string error;
    ASSERT_TRUE(MakeMaterial("SiO2", 2.2, &material, &error));
    double lowest, highest;
    // The bounds of silicon's range (Z 14) are expected to succeed for SiO2, so oxygen's data must
    // span at least that range for this test to pass.
    ElementEnergyRange(14, &lowest, &highest);
    COpticalConstants optics;
    for (double energy : {lowest, highest, 8048.0})
        EXPECT_TRUE(MaterialOpticalConstants(material, energy, &optics, &error)) << energy;
    for (double energy :
         {0.5 * lowest, 1.01 * highest, 0.0, -8048.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(energy);
        // Cleared so that the search for "eV" sees only the message of this call and not one left
        // over from an earlier case.
        error.clear();
        EXPECT_FALSE(MaterialOpticalConstants(material, energy, &optics, &error));
        EXPECT_NE(error.find("eV"), std::string::npos) << error;
    }
    EXPECT_FALSE(MaterialOpticalConstants(material, 1e6, &optics, &error));
    // rfind at position 0 tests for a prefix: at 1e6 eV the message must name Si as the element
    // whose data does not reach that energy.
    EXPECT_EQ(error.rfind("energy 1e+06 eV is outside the element data of Si", 0), 0u) << error;
}
