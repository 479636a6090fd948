#include "atoms/FactorTable.h"

#include "base/Error.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessarin {

namespace {

// Spacing used between two points of equal energy (eV): such a pair is the
// two sides of an edge, and the upper point is reached only at its energy.
constexpr double kEqualEnergySpacing = 0.00001;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Reads the energy and `count` numbers from a NUL-terminated data line.
// Returns the reason the line is refused, or "" when it was read.
std::string ParsePoint(const char* line, int32_t count, CFactorPoint* point) {
    char* end = nullptr;
    point->energy = std::strtod(line, &end);
    if (end == line) return Format("expected an energy and %d numbers", count);
    if (!std::isfinite(point->energy)) return "the energy is not a finite number";
    for (int32_t j = 0; j < count; ++j) {
        const char* start = end;
        point->values[j] = std::strtod(start, &end);
        if (end == start) return Format("expected an energy and %d numbers", count);
        if (!std::isfinite(point->values[j]))
            return Format("value %d is not a finite number", j + 1);
    }
    return std::string();
}

} // namespace

double InterpolateLinear(double energy, double eLo, double vLo, double eHi, double vHi) {
    double d = eHi - eLo;
    if (d == 0.0) d = kEqualEnergySpacing;
    return vLo + (energy - eLo) / d * (vHi - vLo);
}

double InterpolateLogLog(double energy, double eLo, double vLo, double eHi, double vHi) {
    if (!(vLo > 0.0 && vHi > 0.0 && eLo > 0.0 && eHi > eLo))
        return InterpolateLinear(energy, eLo, vLo, eHi, vHi);
    // Differences of logarithms, since the ratios could overflow; energies
    // too close for their logarithms to differ count as one energy.
    const double logELo = std::log(eLo);
    const double span = std::log(eHi) - logELo;
    if (!(span > 0.0)) return InterpolateLinear(energy, eLo, vLo, eHi, vHi);
    // Rounding of the logarithms must not carry t outside [0, 1].
    const double t = std::fmin(1.0, std::fmax(0.0, (std::log(energy) - logELo) / span));
    return vLo * std::exp(t * (std::log(vHi) - std::log(vLo)));
}

std::string CTableFault::Suffix() const {
    if (kind == kNoData) return ": no data line";
    if (kind != kBadLine) return std::string();
    return Format(", line %lld: %s", static_cast<long long>(line), reason.c_str());
}

bool CTableReader::AddLine(const char* line, size_t length) {
    if (!m_fault.ok()) return false;
    ++m_lineNumber;
    if (length <= 1 || line[0] == '#') return true; // blank, bare CR, comment
    const std::string text(line, length);           // NUL-terminated for strtod
    CFactorPoint point;
    std::string reason = ParsePoint(text.c_str(), m_valueCount, &point);
    const int32_t n = m_points.size();
    if (reason.empty() && n > 0) {
        const double previous = m_points[n - 1].energy;
        if (point.energy < previous)
            reason =
                Format("energy %.10g is below the previous energy %.10g", point.energy, previous);
        else if (point.energy == previous && n > 1 && m_points[n - 2].energy == previous)
            reason = Format("energy %.10g is given a third time (two points at one energy are "
                            "the two sides of an edge)",
                            point.energy);
    }
    if (!reason.empty()) {
        m_fault.kind = CTableFault::kBadLine;
        m_fault.line = m_lineNumber;
        m_fault.reason = reason;
        return false;
    }
    m_points.push_back(point);
    return true;
}

CTableFault CTableReader::Finish() const {
    if (!m_fault.ok()) return m_fault;
    CTableFault fault;
    if (m_points.size() == 0) fault.kind = CTableFault::kNoData;
    return fault;
}

CTableFault CFactorTable::Load(const char* path) {
    points.clear();
    std::fflush(stdout);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        CTableFault fault;
        fault.kind = CTableFault::kCannotOpen;
        return fault;
    }
    CTableReader reader(nValues, points);
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) != -1) {
        if (length > 0 && line[length - 1] == '\n') --length;
        if (!reader.AddLine(line, static_cast<size_t>(length))) break;
    }
    const bool readError = std::ferror(file) != 0;
    std::free(line);
    std::fclose(file);
    CTableFault fault = reader.Finish();
    if (readError) fault = CTableFault{CTableFault::kCannotOpen, 0, ""}; // e.g. a folder
    if (!fault.ok()) points.clear();
    return fault;
}

CTableFault CFactorTable::LoadText(const char* data, size_t size) {
    points.clear();
    CTableReader reader(nValues, points);
    size_t start = 0;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', size - start);
        const size_t end =
            found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
        if (!reader.AddLine(data + start, end - start)) break;
        start = end + 1;
    }
    CTableFault fault = reader.Finish();
    if (!fault.ok()) points.clear();
    return fault;
}

CFactorPoint CFactorTable::Interpolate(double energy) const {
    CFactorPoint result;
    result.energy = energy;
    const int32_t n = points.size();
    if (n == 0) return result;
    if (energy == points[0].energy || std::isnan(energy)) return points[0];
    if (energy == points[n - 1].energy) return points[n - 1];
    if (energy < points[0].energy || energy > points[n - 1].energy) return result;

    // The first point at or above energy among 1 .. n-1 (the search keeps to
    // that range, so it stays inside the table even if the points were not
    // ordered).  With energy strictly inside the range and the points
    // ordered, energy lies in (E[hi-1], E[hi]], or equals E[hi] where two
    // points share it: the first of them is then returned as the lower point.
    int32_t lo = 1, hi = n - 1;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (points[mid].energy < energy)
            lo = mid + 1;
        else
            hi = mid;
    }
    int32_t upper = hi;
    if (points[upper].energy == energy && upper + 1 < n) ++upper;

    const CFactorPoint& a = points[upper - 1];
    const CFactorPoint& b = points[upper];
    for (int32_t j = 0; j < nValues; ++j)
        result.values[j] =
            (logLogValues >> j & 1u)
                ? InterpolateLogLog(energy, a.energy, a.values[j], b.energy, b.values[j])
                : InterpolateLinear(energy, a.energy, a.values[j], b.energy, b.values[j]);
    return result;
}

const CFactorData* FindFactorData(const CFactorCache& cache, const char* key) {
    for (const CFactorData& record : cache)
        if (std::strcmp(TextOf(record.key), key) == 0) return &record;
    return nullptr;
}

CFactorPoint LookupFactors(const CFactorCache& cache, const CText& key, double energy) {
    const CFactorData* record = FindFactorData(cache, TextOf(key));
    if (record == nullptr) Fail("Not found %s\n", TextOf(key));
    CFactorPoint result = record->primary.Interpolate(energy);
    if (record->secondary.nValues == 2) {
        CFactorPoint magnetic = record->secondary.Interpolate(energy);
        result.values[2] = magnetic.values[0];
        result.values[3] = magnetic.values[1];
    }
    return result;
}

} // namespace tessarin
