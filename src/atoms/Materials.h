// Materials: chemical formulas with a mass density, turned into number
// densities per element and the dielectric constant of the homogeneous
// medium from the built-in element data.
//
// Formula grammar (blanks between tokens are ignored):
//   formula := part { part }
//   part    := symbol [count] | "(" formula ")" [count]
//   symbol  := an upper-case letter followed by lower-case letters, matched
//              case-sensitively against the element table ("Si", not "SI")
//   count   := digits ["." digits] | "." digits   (absent means 1)
// A count lies from limits::kMinFormulaCount to limits::kMaxFormulaCount
// (1e-6 to 1e6), and groups nest at most limits::kMaxFormulaNesting (16)
// deep (base/Limits.h).
// Parentheses group and multiply ("Ca(OH)2" is CaO2H2) and may nest.  An
// element named more than once is summed ("CH3CH3" is C2H6); elements keep
// the order of their first appearance.
//
// Physics.  Per element j the number density is
//   n_j = rho N_A c_j / M   (1/Angstrom^3, rho in g/cm^3 converted by 1e-24),
// c_j the element's count per formula unit and M = sum_j c_j m_j the molar
// mass of a formula unit (g/mol).  The forward scattering factor of element j
// at energy E is the physical one of the built-in data (ElementForwardFactor),
// the forward factor of an element atom made by vovu.atom.NewElementAtom:
//   f_j(E) = f1_j(E) + f_rel,j + f_NT,j - i f2_j(E)
// with f1 (including Z) interpolated linearly and f2 log-log in the built-in
// points, f_rel and f_NT the relativistic and nuclear Thomson corrections,
// and f2 > 0 for absorption.  With waves exp(+i k r) the medium then has the
// dielectric constant
//   eps = 1 - (4 pi r_e / k0^2) sum_j n_j f_j = 1 - (r_e lambda^2 / pi) sum_j n_j f_j,
// the same expression as a homogeneous layer averaged from atoms of these
// factors.  delta and beta are defined by eps = 1 - 2 delta + 2 i beta, so
// the refractive index is n = sqrt(eps) ~ 1 - delta + i beta, with
//   delta = r_e lambda^2 / (2 pi) sum_j n_j Re f_j,
//   beta  = r_e lambda^2 / (2 pi) sum_j n_j f2_j     (beta > 0 absorbs).
// Files <symbol>.ff, which replace the built-in points of element atoms,
// are not read here: a material always uses the built-in data.
#pragma once

#include "base/Complex.h"

#include <string>
#include <vector>

namespace tessarin {

// One element of a formula: its atomic number and its count per formula unit.
struct CFormulaElement {
    int Z = 0;
    double count = 0.0;
};

// A parsed chemical formula: each element once, in order of first appearance.
struct CChemicalFormula {
    std::string text; // as given
    std::vector<CFormulaElement> elements;
};

// A material: a formula with a mass density (g/cm^3).
struct CMaterial {
    CChemicalFormula formula;
    double density = 0.0; // g/cm^3
};

// Optical constants of a material at one energy (see the header comment).
struct COpticalConstants {
    Complex epsilon;         // dielectric constant
    Complex index;           // refractive index sqrt(eps), Im >= 0
    double delta = 0.0;      // (1 - Re eps) / 2
    double beta = 0.0;       // Im eps / 2
    double wavelength = 0.0; // Angstrom
};

// Parses text into formula.  On failure returns false and sets error to a
// message naming the offending token, e.g. "unknown element 'Xx' in formula
// 'XxO2'"; formula is then unspecified.  Elements without built-in
// scattering factors (Z > 92) are refused here, as are zero counts, counts
// beyond their limits and groups nested too deep.
bool ParseChemicalFormula(const std::string& text, CChemicalFormula* formula, std::string* error);

// Parses the formula and checks the density (finite, > 0 and at most
// limits::kMaxDensity g/cm^3).  False with a message in error otherwise.
bool MakeMaterial(const std::string& formulaText, double density, CMaterial* material,
                  std::string* error);

// Molar mass of one formula unit, g/mol.
double FormulaMolarMass(const CChemicalFormula& formula);

// Number density of each element of the material (same order as its
// elements), 1/Angstrom^3.
std::vector<double> ElementNumberDensities(const CMaterial& material);

// The optical constants of the material at energy (eV).  False, with a
// message naming the element and the energy in error, when the energy lies
// outside the tabulated range of one of its elements (or is not a positive
// finite number).
bool MaterialOpticalConstants(const CMaterial& material, double energy, COpticalConstants* result,
                              std::string* error);

} // namespace tessarin
