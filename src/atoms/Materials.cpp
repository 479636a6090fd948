/*
 * Turns formula text and a density into per-element number densities and the optical constants of
 * the homogeneous medium. ParseChemicalFormula runs a single-pass reader that sums counts per
 * atomic number and records first appearances. MakeMaterial adds the density check.
 * ElementNumberDensities scales each count by density over the formula's molar mass, and
 * MaterialOpticalConstants sums n_j f_j over the elements to derive eps, the index, delta and
 * beta. Every failure returns false with a message in the caller's error string.
 */
#include "atoms/Materials.h"

#include "atoms/Elements.h"
#include "base/ComplexMatrix.h"
#include "base/Constants.h"
#include "base/Limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace tessarin {

namespace {

// %g keeps messages short: 22.6 prints as "22.6", 1e6 as "1e+06".
std::string NumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Recursive-descent reader of the formula grammar of Materials.h.  Each
// element's count is added into `counts` (indexed by Z) multiplied by the
// product of the enclosing group counts; `order` records first appearances.
class CFormulaReader {
public:
    explicit CFormulaReader(const std::string& text) : m_text(text) {}

    bool Read(std::vector<CFormulaElement>* elements, std::string* error) {
        m_error = error;
        // Indexed directly by Z, so slot 0 is unused and the vector holds kElementCount + 1
        // entries.
        std::vector<double> counts(kElementCount + 1, 0.0);
        std::vector<int> order;
        SkipBlanks();
        // Blanks are skipped first, so a formula made only of blanks is refused as empty.
        if (m_pos == m_text.size()) return Fail("empty chemical formula");
        if (!ReadSequence(1.0, &counts, &order)) return false;
        // ReadSequence stops at the end of the text or at a ')', so a ')' left here has no '(' to
        // close.
        if (m_pos != m_text.size()) {
            if (m_text[m_pos] == ')') return Fail("unmatched ')'");
            return Fail("unexpected '" + m_text.substr(m_pos, 1) + "'");
        }
        // elements is cleared only once the whole text has been accepted; a failure leaves it as
        // it was.
        elements->clear();
        for (int Z : order)
            elements->push_back({Z, counts[Z]});
        return true;
    }

private:
    // part { part } up to the end of the text or a ')'.
    bool ReadSequence(double factor, std::vector<double>* counts, std::vector<int>* order) {
        while (true) {
            SkipBlanks();
            if (m_pos == m_text.size() || m_text[m_pos] == ')') break;
            const char c = m_text[m_pos];
            if (c == '(') {
                // Depth is checked before descending, so at most kMaxFormulaNesting groups are
                // open at once and the recursion stays bounded.
                if (m_depth == limits::kMaxFormulaNesting)
                    return Fail("groups nested deeper than " +
                                std::to_string(limits::kMaxFormulaNesting) + " levels");
                const size_t open = m_pos++;
                // The group is read into its own zeroed counts with factor 1, because the group's
                // count is known only after ')'. E.g. "(OH)2" inside a factor of 3 adds 1 * 2 * 3
                // = 6 to both O and H.
                std::vector<double> inner(counts->size(), 0.0);
                std::vector<int> innerOrder;
                SkipBlanks();
                if (m_pos < m_text.size() && m_text[m_pos] == ')') return Fail("empty group '()'");
                ++m_depth;
                const bool read = ReadSequence(1.0, &inner, &innerOrder);
                --m_depth;
                if (!read) return false;
                // The inner reading ran to the end of the text rather than to a ')', so this '('
                // is never closed.
                if (m_pos == m_text.size()) {
                    m_pos = open;
                    return Fail("unmatched '('");
                }
                ++m_pos; // ')'
                double count = 1.0;
                if (!ReadCount("group", &count)) return false;
                for (int Z : innerOrder)
                    Add(Z, inner[Z] * count * factor, counts, order);
            } else if (std::isalpha(static_cast<unsigned char>(c))) {
                // One leading letter of either case, then only lower-case letters: "SI" reads as
                // "S" then "I", and "Co" as one symbol. FindElement decides whether the symbol
                // exists.
                const size_t start = m_pos++;
                while (m_pos < m_text.size() &&
                       std::islower(static_cast<unsigned char>(m_text[m_pos])))
                    ++m_pos;
                const std::string symbol = m_text.substr(start, m_pos - start);
                const CElement* element = FindElement(symbol.c_str());
                if (element == nullptr) return Fail("unknown element '" + symbol + "'");
                // Elements beyond kAnomalousElementCount, or without a positive molar mass, are
                // refused here so that later mass and factor lookups always find data.
                if (element->Z > kAnomalousElementCount || ElementMolarMass[element->Z - 1] <= 0.0)
                    return Fail("element '" + symbol + "' has no built-in scattering factors");
                double count = 1.0;
                if (!ReadCount(symbol, &count)) return false;
                Add(element->Z, count * factor, counts, order);
            } else {
                return Fail("unexpected '" + m_text.substr(m_pos, 1) + "'");
            }
        }
        return true;
    }

    // An optional count after a symbol or group: digits ["." digits] or
    // "." digits; it must be positive and within the limits of counts.
    bool ReadCount(const std::string& owner, double* count) {
        SkipBlanks();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        // Accepted forms are "2", "2.5" and ".5"; "2." and "." fail because no digit follows the
        // point.
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            const size_t fraction = m_pos;
            while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
            if (m_pos == fraction)
                return Fail("bad count '" + m_text.substr(start, m_pos - start) + "'");
        }
        // With no digits and no point, the count keeps its default of 1.
        if (m_pos == start) return true;
        const std::string token = m_text.substr(start, m_pos - start);
        *count = std::strtod(token.c_str(), nullptr);
        // Digits that are not all zeros make a positive count, even when
        // they round to 0 (a fraction of 400 digits).
        if (token.find_first_not_of("0.") == std::string::npos)
            return Fail("count " + Quoted(token) + " of " + owner + " is not positive");
        // A count such as "0.0000001" passes the zero test above but falls below the smallest
        // count here.
        if (!(*count >= limits::kMinFormulaCount))
            return Fail("count " + Quoted(token) + " of " + owner +
                        " is below the smallest count " + NumberText(limits::kMinFormulaCount));
        // A digit string too long for a double becomes infinity in strtod and is refused here.
        if (!(*count <= limits::kMaxFormulaCount))
            return Fail("count " + Quoted(token) + " of " + owner + " is above the largest count " +
                        NumberText(limits::kMaxFormulaCount));
        return true;
    }

    static void Add(int Z, double count, std::vector<double>* counts, std::vector<int>* order) {
        // A linear search keeps first-appearance order: "CH3CH3" lists C then H, summing to C 2
        // and H 6.
        if (std::find(order->begin(), order->end(), Z) == order->end()) order->push_back(Z);
        (*counts)[Z] += count;
    }

    void SkipBlanks() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    bool Fail(const std::string& what) {
        *m_error = what + " in formula '" + m_text + "'";
        return false;
    }

    // A count as written, for messages: at most 24 characters, then "...".
    static std::string Quoted(const std::string& token) {
        // E.g. a 30-digit count shows its first 24 digits, then "...' (30 characters)".
        if (token.size() <= 24) return "'" + token + "'";
        return "'" + token.substr(0, 24) + "...' (" + std::to_string(token.size()) + " characters)";
    }

    // A reference, so the string given to the constructor must outlive the reader;
    // ParseChemicalFormula uses the reader only within its own call.
    const std::string& m_text;
    size_t m_pos = 0;
    int m_depth = 0; // groups open around m_pos
    std::string* m_error = nullptr;
};

} // namespace

bool ParseChemicalFormula(const std::string& text, CChemicalFormula* formula, std::string* error) {
    // The text is stored before parsing, so it is set even when parsing fails.
    formula->text = text;
    CFormulaReader reader(text);
    return reader.Read(&formula->elements, error);
}

bool MakeMaterial(const std::string& formulaText, double density, CMaterial* material,
                  std::string* error) {
    if (!ParseChemicalFormula(formulaText, &material->formula, error)) return false;
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(density > 0.0) || !std::isfinite(density)) {
        *error = "density " + NumberText(density) + " of '" + formulaText +
                 "' is not a positive number of g/cm^3";
        return false;
    }
    if (density > limits::kMaxDensity) {
        *error = "density " + NumberText(density) + " of '" + formulaText +
                 "' is above the limit of " + NumberText(limits::kMaxDensity) +
                 " g/cm^3 (the densest element, osmium, has 22.6)";
        return false;
    }
    material->density = density;
    return true;
}

double FormulaMolarMass(const CChemicalFormula& formula) {
    double mass = 0.0;
    for (const CFormulaElement& e : formula.elements)
        mass += e.count * ElementMolarMass[e.Z - 1];
    return mass;
}

std::vector<double> ElementNumberDensities(const CMaterial& material) {
    // Formula units per Angstrom^3.
    const double units = material.density * constants::kAvogadro /
                         constants::kCubicAngstromPerCubicCm / FormulaMolarMass(material.formula);
    std::vector<double> densities;
    for (const CFormulaElement& e : material.formula.elements)
        densities.push_back(units * e.count);
    return densities;
}

bool MaterialOpticalConstants(const CMaterial& material, double energy, COpticalConstants* result,
                              std::string* error) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(energy > 0.0) || !std::isfinite(energy)) {
        *error = "energy " + NumberText(energy) + " eV is not a positive number";
        return false;
    }
    const std::vector<double> densities = ElementNumberDensities(material);
    Complex sum; // sum_j n_j f_j, electrons per Angstrom^3
    for (size_t j = 0; j < densities.size(); ++j) {
        const int Z = material.formula.elements[j].Z;
        double lowest, highest;
        // Each element is checked against its own tabulated range; the first element outside it
        // fails the whole call with result untouched.
        ElementEnergyRange(Z, &lowest, &highest);
        if (energy < lowest || energy > highest) {
            *error = "energy " + NumberText(energy) + " eV is outside the element data of " +
                     ElementTable[Z - 1].symbol + " (" + NumberText(lowest) + " to " +
                     NumberText(highest) + " eV) in formula '" + material.formula.text + "'";
            return false;
        }
        sum += densities[j] * ElementForwardFactor(Z, energy);
    }
    const double wavelength = constants::kHcEvAngstrom / energy;
    // r_e lambda^2 / pi equals 4 pi r_e / k0^2 with k0 = 2 pi / lambda.
    const double factor = constants::kElectronRadius * wavelength * wavelength / constants::kPi;
    result->wavelength = wavelength;
    result->epsilon = Complex(1.0) - factor * sum;
    result->index = ComplexSqrt(result->epsilon);
    // delta and beta come straight from the sum rather than from the index, so eps = 1 - 2 delta +
    // 2 i beta holds exactly; beta is positive when Im sum is negative, i.e. when f2 > 0.
    result->delta = 0.5 * factor * sum.re;
    result->beta = -0.5 * factor * sum.im;
    return true;
}

} // namespace tessarin
