/*
 * Finds elements by symbol, evaluates their Cromer-Mann form factor and interpolates their
 * built-in anomalous points. It also builds factor-cache records from this data. Each element's
 * points are the slice of AnomalousPoints bounded by AnomalousBounds. Both record builders go
 * through LoadElementRecord, which takes the table from "<symbol>.ff" or the built-in points.
 * BuildElementFactors then shifts f1 by f0(q) - Z. BuildElementRecord adds the forward corrections
 * and log-log f2, but only to built-in points.
 */
#include "atoms/Elements.h"

#include "base/Error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace tessarin {

namespace {

// s = q / (4 pi) with pi taken as 3.141592.
constexpr double kScatteringVectorPerQ = 0.07957748810157397;

// The bit of f2 in CFactorTable::logLogValues.
constexpr uint32_t kLogLogF2 = 1u << 1;

using AnomalousPoint = float[3];

// Only valid for Z 1 to 92: the slice of Z starts at AnomalousBounds[Z - 1], and PointsEnd reads
// AnomalousBounds[Z], the start of the next slice.
const AnomalousPoint* PointsBegin(int Z) {
    return &AnomalousPoints[AnomalousBounds[Z - 1]];
}

const AnomalousPoint* PointsEnd(int Z) {
    return &AnomalousPoints[AnomalousBounds[Z]];
}

double ForwardCorrection(int Z) {
    const CForwardCorrection& c = ForwardCorrections[Z - 1];
    return c.relativistic + c.nuclearThomson;
}

// A record with the element's key, index and coefficients, its primary table
// filled as LoadElementTable does from "<symbol>.ff" or the built-in points;
// ends the program on the failures BuildElementFactors names.  *builtIn
// tells which source was taken.
const CElement& LoadElementRecord(CFactorData& record, const char* key, const char* symbol,
                                  bool* builtIn) {
    record.key = MakeText(key);
    const CElement* element = FindElement(symbol);
    if (element == nullptr) Fail("Element not found\n");
    record.elementIndex = element->Z - 1;
    std::memcpy(record.coefficients, element->coefficients, sizeof record.coefficients);

    // A file <symbol>.ff in the working directory replaces the built-in points.
    const std::string path = std::string(symbol) + ".ff";
    const CTableFault fault = LoadElementTable(*element, path.c_str(), record.primary, builtIn);
    // LoadElementTable returns kCannotOpen only when there is no file and Z > 92, so this has the
    // same message as an unknown symbol.
    if (fault.kind == CTableFault::kCannotOpen) Fail("Element not found\n");
    if (!fault.ok())
        Fail("Error loading or parsing file %s%s.\n", path.c_str(), fault.Suffix().c_str());
    return *element;
}

} // namespace

const CElement* FindElement(const char* symbol) {
    for (const CElement& element : ElementTable)
        if (std::strcmp(element.symbol, symbol) == 0) return &element;
    return nullptr;
}

double ElementFormFactor(const CElement& element, double q) {
    const double* c = element.coefficients;
    // s = q / (4 pi), so q = 4 pi (about 12.57) gives s = 1 and s2 = 1.
    const double s = q * kScatteringVectorPerQ;
    const double s2 = s * s;
    return c[0] * std::exp(-c[5] * s2) + c[1] * std::exp(-c[6] * s2) + c[2] * std::exp(-c[7] * s2) +
           c[3] * std::exp(-c[8] * s2) + c[4];
}

void ElementEnergyRange(int Z, double* lowest, double* highest) {
    *lowest = PointsBegin(Z)[0][0];
    *highest = PointsEnd(Z)[-1][0];
}

Complex ElementForwardFactor(int Z, double energy) {
    const AnomalousPoint* begin = PointsBegin(Z);
    const AnomalousPoint* end = PointsEnd(Z);
    // The first point above the energy; the energies increase strictly.
    const AnomalousPoint* upper = std::upper_bound(
        begin, end, energy, [](double e, const AnomalousPoint& p) { return e < p[0]; });
    double f1, f2;
    // Energies outside the table take the end point's values. Below the first energy upper is
    // begin, and at or above the last energy upper is end.
    if (upper == end || upper == begin) {
        const AnomalousPoint& p = upper == end ? end[-1] : begin[0];
        f1 = p[1];
        f2 = p[2];
    } else {
        const AnomalousPoint& lo = upper[-1];
        const AnomalousPoint& hi = upper[0];
        f1 = InterpolateLinear(energy, lo[0], lo[1], hi[0], hi[1]);
        f2 = InterpolateLogLog(energy, lo[0], lo[2], hi[0], hi[2]);
    }
    // f2 is negated to keep the f1 - i f2 convention, and the corrections are added to f1 only.
    return Complex(f1 + ForwardCorrection(Z), -f2);
}

CTableFault LoadElementTable(const CElement& element, const char* path, CFactorTable& table,
                             bool* builtIn) {
    if (builtIn != nullptr) *builtIn = false;
    // Set before Load because the reader expects this many numbers after each energy.
    table.nValues = 2;
    CTableFault fault = table.Load(path);
    // Any result except kCannotOpen, success included, is returned, so an openable file always
    // wins over the built-in points.
    if (fault.kind != CTableFault::kCannotOpen) return fault;
    if (element.Z > kAnomalousElementCount) return fault;
    table.points.clear();
    for (const AnomalousPoint* p = PointsBegin(element.Z); p != PointsEnd(element.Z); ++p) {
        CFactorPoint point;
        point.energy = (*p)[0];
        point.values[0] = (*p)[1];
        point.values[1] = (*p)[2];
        table.points.push_back(point);
    }
    if (builtIn != nullptr) *builtIn = true;
    return CTableFault();
}

double BuildElementFactors(CFactorCache& cache, const char* key, const char* symbol, double q) {
    CFactorData record;
    bool builtIn;
    const CElement& element = LoadElementRecord(record, key, symbol, &builtIn);
    const double f0 = ElementFormFactor(element, q);
    // f0 tends to about Z at q = 0 (a1 + ... + a4 + c), so the shift is near zero there. It grows
    // more negative as q rises and is added to f1 (values[0]) only.
    const double shift = f0 - element.Z;
    for (CFactorPoint& point : record.primary.points)
        point.values[0] += shift;
    cache.push_back(record);
    return f0;
}

const CElement& BuildElementRecord(CFactorCache& cache, const char* key, const char* symbol) {
    CFactorData record;
    bool builtIn;
    const CElement& element = LoadElementRecord(record, key, symbol, &builtIn);
    // A file already holds the whole forward factor, so only built-in points get f_rel + f_NT.
    // Only they get the log-log flag, which Interpolate reads as bit j for values[j]; here that is
    // bit 1, f2.
    if (builtIn) {
        const double correction = ForwardCorrection(element.Z);
        for (CFactorPoint& point : record.primary.points)
            point.values[0] += correction;
        record.primary.logLogValues = kLogLogF2;
    }
    cache.push_back(record);
    return element;
}

} // namespace tessarin
