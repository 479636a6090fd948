// The built-in element data and the factor tables of element atoms.
#pragma once

#include "atoms/FactorTable.h"
#include "base/Complex.h"

#include <cstdint>

namespace tessarin {

constexpr int kElementCount = 118;         // Z = 1 .. 118
constexpr int kAnomalousElementCount = 92; // built-in f1, f2 for Z = 1 .. 92

// One element: symbol, atomic number and the Cromer-Mann coefficients of its
// non-resonant form factor f0(s) = sum_i a_i exp(-b_i s^2) + c, s = q / (4 pi)
// in 1/Angstrom.  Zero coefficients for Z > 98.
struct CElement {
    const char* symbol;     // case-sensitive lookup key
    int32_t Z;              // atomic number
    double coefficients[9]; // a1, a2, a3, a4, c, b1, b2, b3, b4
};

// Row i holds Z = i + 1.  (Generated data, ElementData.cpp.)
extern const CElement ElementTable[kElementCount];

// Molar mass of Z = i + 1 in g/mol (standard atomic weight); 0 where none
// is known (Z > 98).  (Generated data, ElementData.cpp.)
extern const double ElementMolarMass[kElementCount];

// The anomalous factors of Z = i + 1 are the points
// AnomalousPoints[AnomalousBounds[i]] .. AnomalousPoints[AnomalousBounds[i + 1] - 1],
// each (E in eV, f1 including Z, f2) in electrons, strictly increasing in E.
// f1 is the tabulated value, which tends to Z at high energy; the physical
// forward factor adds the two corrections below.
extern const int32_t AnomalousBounds[kAnomalousElementCount + 1];
extern const float AnomalousPoints[][3];

// The two terms the tabulated f1 leaves out, electrons, independent of
// energy: the relativistic correction and the nuclear Thomson scattering
// -Z^2 m_e / M_atom.  Both are negative (f_rel is 0 for hydrogen).
struct CForwardCorrection {
    double relativistic;   // f_rel
    double nuclearThomson; // f_NT
};

// Row i holds Z = i + 1.  (Generated data, ElementData.cpp.)
extern const CForwardCorrection ForwardCorrections[kAnomalousElementCount];

// The energy range (eV) of the built-in points of element Z (1 to 92).
void ElementEnergyRange(int Z, double* lowest, double* highest);

// The physical forward scattering factor of element Z (1 to 92) at energy E
// (eV) from the built-in points:
//   f(0, E) = f1(E) + f_rel + f_NT - i f2(E),
// f1 interpolated linearly in E and f2 log-log (InterpolateLogLog) between
// the neighbouring points.  E must lie in ElementEnergyRange.
Complex ElementForwardFactor(int Z, double energy);

// The element whose symbol equals `symbol` exactly, or null.
const CElement* FindElement(const char* symbol);

// f0 at momentum transfer q (1/Angstrom), with s = q * 0.07957748810157397.
double ElementFormFactor(const CElement& element, double q);

// Fills table (nValues 2) with the points (E, f1, f2) of an element: from
// the table file at path if it can be opened, else the built-in points (f1
// as tabulated, without corrections).  A file that exists but is refused (a
// bad line, no data line) gives its fault; kCannotOpen is returned only for
// Z > 92, which has no built-in points.  *builtIn (if given) tells whether
// the built-in points were taken.
CTableFault LoadElementTable(const CElement& element, const char* path, CFactorTable& table,
                             bool* builtIn = nullptr);

// Builds the factor table of a NewAtom atom and appends it to the cache
// under key: the points (E, f1, f2) of the file "<symbol>.ff" in the working
// directory if it exists, else the built-in points (f1 as tabulated, without
// f_rel and f_NT); then f1 of every point is shifted by f0(q) - Z, so the
// atom's factor is f0(q) - Z + f1(E) - i f2(E), interpolated linearly.
// Returns f0(q) (electrons).  An unknown symbol, or Z > 92 without a file, throws
// CError "Element not found\n"; a file that exists but is refused throws
// CError
// "Error loading or parsing file <symbol>.ff, line N: <reason>.\n", or
// "...: no data line.\n".
double BuildElementFactors(CFactorCache& cache, const char* key, const char* symbol, double q);

// The record of the element atom whose factor depends on q (CElementAtom),
// without a message: the forward factor f(0, E) as (f1, f2) pairs.  From the
// built-in points f1 + f_rel + f_NT, with f2 interpolated log-log as in
// ElementForwardFactor; from a file "<symbol>.ff" its f1 and f2 as given
// (a file holds the whole forward factor), interpolated linearly.  Returns
// the element's row.  Fails as BuildElementFactors.
const CElement& BuildElementRecord(CFactorCache& cache, const char* key, const char* symbol);

} // namespace tessarin
