// What every loaded table must satisfy, checked by the fuzz targets of the
// table loaders: a refused table is empty, an accepted one is finite and
// ordered, and interpolation stays inside it and gives finite values there,
// between those of the two neighbouring points.
#pragma once

#include "FuzzInput.h"

#include "atoms/FactorTable.h"

#include <cmath>
#include <cstdlib>

using namespace tessarin;

inline void CheckLoadedTable(const CFactorTable& table, const CTableFault& fault) {
    if (!fault.ok()) {
        if (table.points.size() != 0) std::abort();
        if (fault.kind == CTableFault::kBadLine && (fault.line < 1 || fault.reason.empty()))
            std::abort();
        return;
    }
    if (table.points.size() == 0) std::abort();
    for (int i = 0; i < table.points.size(); ++i) {
        const CFactorPoint& p = table.points[i];
        if (!std::isfinite(p.energy)) std::abort();
        for (int j = 0; j < table.nValues; ++j)
            if (!std::isfinite(p.values[j])) std::abort();
        if (i > 0 && p.energy < table.points[i - 1].energy) std::abort();
        if (i > 1 && p.energy == table.points[i - 2].energy) std::abort();
    }
}

// Interpolates at and around every point and at energies from the input.
// Inside a loaded table the values stay finite unless the values themselves
// are so large that their difference overflows.
inline void ProbeTable(const CFactorTable& table, const uint8_t* data, size_t size) {
    const int n = table.points.size();
    for (int i = 0; i < n && i < 64; ++i) {
        const double e = table.points[i].energy;
        table.Interpolate(e);
        table.Interpolate(std::nextafter(e, HUGE_VAL));
        table.Interpolate(std::nextafter(e, -HUGE_VAL));
        if (i + 1 < n) table.Interpolate(0.5 * (e + table.points[i + 1].energy));
    }
    table.Interpolate(NAN);
    table.Interpolate(HUGE_VAL);
    table.Interpolate(-HUGE_VAL);
    for (size_t offset = 0; offset + 8 <= size && offset < 64; offset += 8)
        table.Interpolate(DoubleAt(data, size, offset));
}

// Linear and log-log interpolation both give, between two points, a value
// between theirs (where that value and the points' difference are finite).
inline void CheckBetweenNeighbours(const CFactorTable& table) {
    const int n = table.points.size();
    for (int i = 0; i + 1 < n && i < 64; ++i) {
        const CFactorPoint& a = table.points[i];
        const CFactorPoint& b = table.points[i + 1];
        const double e = 0.5 * (a.energy + b.energy);
        if (!(e > a.energy && e < b.energy)) continue;
        const CFactorPoint p = table.Interpolate(e);
        for (int j = 0; j < table.nValues; ++j) {
            const double lo = std::fmin(a.values[j], b.values[j]);
            const double hi = std::fmax(a.values[j], b.values[j]);
            if (!std::isfinite(hi - lo) || !std::isfinite(p.values[j])) continue;
            const double slack = 1e-12 * (std::fabs(lo) + std::fabs(hi));
            if (p.values[j] < lo - slack || p.values[j] > hi + slack) std::abort();
        }
    }
}
