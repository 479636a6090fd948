// Tabulated values against energy, and the cache through which atom models
// find their tables.
//
// Table files are text: one point per line, the energy (eV) followed by
// at least nValues numbers, separated by white space (fixed or exponent
// notation; characters after the last needed number are ignored).  Lines of
// zero or one character (an empty line, a bare carriage return) and lines
// starting with '#' are skipped.
//
// A table is checked as it is read, and refused at the first line that
//   - lacks the energy or one of the nValues numbers,
//   - holds a number that is not finite (nan, inf, 1e999),
//   - has an energy below the previous one, or the same energy as the two
//     previous points (two points may share an energy: the two sides of an
//     absorption edge; a third one could never be reached).
// So every loaded table is finite and ordered, and interpolation needs no
// further checks.  The reason is a CTableFault, which names the line; each
// caller words the message around it.
#pragma once

#include "base/CVector.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessarin {

constexpr int kMaxFactorValues = 20; // values per point at most

// One tabulated point: an energy (eV) and up to 20 values.
struct CFactorPoint {
    double energy = 0.0; // eV
    double values[kMaxFactorValues] = {};
};

// Why a table was not loaded (kind kNone: it was).
struct CTableFault {
    enum Kind { kNone, kCannotOpen, kNoData, kBadLine };
    Kind kind = kNone;
    int64_t line = 0;   // kBadLine: the refused line, counted from 1
    std::string reason; // kBadLine: what is wrong with it

    bool ok() const { return kind == kNone; }
    // ", line N: reason" for a refused line, ": no data line" for a file
    // without one, "" for a file that cannot be opened: callers append it to
    // their own message after the file name.
    std::string Suffix() const;
};

// Reads table lines one at a time into points, checking each as the file
// format above says.  The loader of files and of in-memory buffers (the
// fuzz targets use the latter) share it.
class CTableReader {
public:
    CTableReader(int32_t valueCount, CVector<CFactorPoint>& points)
        : m_valueCount(valueCount), m_points(points) {}
    // One line without its line feed (it may contain NUL bytes).  False once
    // a line has been refused; later lines are then ignored.
    bool AddLine(const char* line, size_t length);
    // The outcome after the last line: the first refused line, or kNoData
    // when no point was read.
    CTableFault Finish() const;

private:
    int32_t m_valueCount;
    CVector<CFactorPoint>& m_points;
    int64_t m_lineNumber = 0;
    CTableFault m_fault;
};

// The value at energy between the points (eLo, vLo) and (eHi, vHi), with
// eLo <= energy <= eHi, linear in energy: vLo + (energy - eLo) / d (vHi - vLo),
// d = eHi - eLo, or 0.00001 where the two points share an energy.
double InterpolateLinear(double energy, double eLo, double vLo, double eHi, double vHi);

// The same, linear in (ln E, ln v): vLo (vHi / vLo)^t with
// t = ln(energy / eLo) / ln(eHi / eLo), the rule for quantities that follow
// a power of the energy between points (f2, absorption).  Where a value or
// eLo is not > 0, or the two energies are too close for their logarithms to
// differ (a shared energy), InterpolateLinear.
double InterpolateLogLog(double energy, double eLo, double vLo, double eHi, double vHi);

// Points with interpolation in energy: linear, or log-log for the values
// chosen in logLogValues.  Interpolation only reads the table (a binary
// search), so one table may be used from several threads.
class CFactorTable {
public:
    explicit CFactorTable(int32_t valueCount = 0) : nValues(valueCount) {}

    // Replaces the points by those of the file at path, reading nValues
    // values per line.  Flushes standard output first.  On a fault the table
    // is left empty.
    CTableFault Load(const char* path);
    // As Load, from text in memory (lines end at '\n'; the last may lack it).
    CTableFault LoadText(const char* data, size_t size);

    // The point at energy (eV): the energy itself and nValues values, each
    // v_lo + (E - E_lo) / d * (v_hi - v_lo) between the neighbouring points
    // with d = E_hi - E_lo, or 0.00001 where two points share an energy
    // (InterpolateLinear; InterpolateLogLog for the values in logLogValues).
    // At an energy two points share, the first of them is returned.  At the first
    // or last energy (or a NaN energy: the first) the stored point; outside
    // the tabulated range, or for an empty table, all values 0.  Value slots
    // from nValues on are 0.  Never reads outside the table, whatever order
    // its points are in.
    CFactorPoint Interpolate(double energy) const;

    CVector<CFactorPoint> points; // in file order
    int32_t nValues = 0;          // values per point, 0 to kMaxFactorValues
    uint32_t logLogValues = 0;    // bit j set: value j is interpolated log-log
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
// values 2 and 3.  A key not in the cache throws CError "Not found %s\n".
CFactorPoint LookupFactors(const CFactorCache& cache, const CText& key, double energy);

} // namespace tessarin
