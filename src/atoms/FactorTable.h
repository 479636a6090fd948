// Tabulated values against energy, and the cache through which atom models
// find their tables.
//
// Table files are text: one point per line, the energy (eV) followed by
// exactly nValues numbers, separated by white space (fixed or exponent
// notation; characters after the last needed number are ignored).  Lines of
// zero or one character (an empty line, a bare carriage return) and lines
// starting with '#' are skipped.  Points are taken in file order and are
// expected in ascending energy.
#pragma once

#include "base/CVector.h"

#include <cstdint>
#include <mutex>

constexpr int kMaxFactorValues = 20; // values per point at most

// One tabulated point: an energy (eV) and up to 20 values.
struct CFactorPoint {
    double energy = 0.0; // eV
    double values[kMaxFactorValues] = {};
};

// Points with linear interpolation in energy.  The interpolation remembers
// where it found the last energy (the cursor), so an energy scan costs a few
// steps per lookup; the cursor is guarded by the table's own mutex.  Copies
// take points, nValues and cursor and get a mutex of their own.
class CFactorTable {
public:
    explicit CFactorTable(int32_t valueCount = 0) : nValues(valueCount) {}
    CFactorTable(const CFactorTable& other) { *this = other; }
    CFactorTable& operator=(const CFactorTable& other);

    // Replaces the points by those of the file at path, reading nValues
    // values per line.  False when the file cannot be opened, a data line
    // lacks a number (the points read before it stay), or it holds no data
    // line.  Flushes standard output first.  Resets the cursor.
    bool Load(const char* path);

    // The point at energy (eV): the energy itself and nValues values, each
    // v_lo + (E - E_lo) / d * (v_hi - v_lo) between the neighbouring points
    // with d = E_hi - E_lo, or 0.00001 where two points share an energy.  At
    // an energy several points share, the first of them and the next one are
    // paired, so the result does not depend on earlier lookups.  At
    // the first or last energy (or a NaN energy: the first) the stored point;
    // outside the tabulated range, or for an empty table, all values 0.
    // Value slots from nValues on are 0.
    CFactorPoint Interpolate(double energy) const;

    CVector<CFactorPoint> points; // in file order
    int32_t nValues = 0;          // values per point, 0 to kMaxFactorValues
    mutable int32_t cursor = 0;   // upper point of the last interpolation

private:
    mutable std::mutex m_mutex; // guards cursor
};

// One record of the factor cache: the table(s) of one file-backed atom.
struct CFactorData {
    CFactorTable primary;        // the model's table
    CFactorTable secondary;      // magnetic factors of a magnetic file atom (nValues 2); else empty
    CText key;                   // unique name of the record
    int32_t elementIndex = -1;   // Z - 1 for element records, else -1
    double coefficients[9] = {}; // element f0 coefficients a1..a4, c, b1..b4
};

// Records in the order they were added; the first record with a key wins.
using CFactorCache = CVector<CFactorData>;

// The record whose key equals key exactly, or null.
const CFactorData* FindFactorData(const CFactorCache& cache, const char* key);

// The values of the record `key` at energy (eV): values 0 .. n-1 from its
// primary table and, when its secondary table carries 2 values, those two as
// values 2 and 3.  A key not in the cache is fatal: "Not found %s\n".
CFactorPoint LookupFactors(const CFactorCache& cache, const CText& key, double energy);
