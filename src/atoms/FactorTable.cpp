#include "atoms/FactorTable.h"

#include "base/Fatal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Spacing used between two points of equal energy (eV): such a pair is the
// two sides of an edge, and the upper point is reached only at its energy.
constexpr double kEqualEnergySpacing = 0.00001;

// Reads the energy and `count` numbers from a data line; false when one of
// them is missing or not a number.
bool ParsePoint(const char* line, int32_t count, CFactorPoint* point) {
    char* end = nullptr;
    point->energy = std::strtod(line, &end);
    if (end == line) return false;
    for (int32_t j = 0; j < count; ++j) {
        const char* start = end;
        point->values[j] = std::strtod(start, &end);
        if (end == start) return false;
    }
    return true;
}

} // namespace

CFactorTable& CFactorTable::operator=(const CFactorTable& other) {
    if (&other == this) return *this;
    points = other.points;
    nValues = other.nValues;
    std::lock_guard<std::mutex> lock(other.m_mutex);
    cursor = other.cursor;
    return *this;
}

bool CFactorTable::Load(const char* path) {
    points.clear();
    cursor = 0;
    std::fflush(stdout);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;

    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    bool ok = true;
    while ((length = getline(&line, &capacity, file)) != -1) {
        if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
        if (length <= 1 || line[0] == '#') continue; // blank, bare CR, comment
        CFactorPoint point;
        if (!ParsePoint(line, nValues, &point)) {
            ok = false;
            break;
        }
        points.push_back(point);
    }
    std::free(line);
    std::fclose(file);
    return ok && !points.empty();
}

CFactorPoint CFactorTable::Interpolate(double energy) const {
    CFactorPoint result;
    result.energy = energy;
    const int32_t n = points.size();
    if (n == 0) return result;
    if (energy == points[0].energy || std::isnan(energy)) return points[0];
    if (energy == points[n - 1].energy) return points[n - 1];
    if (energy < points[0].energy || energy > points[n - 1].energy) return result;

    // Now points[0].energy < energy < points[n - 1].energy: the search below
    // stays inside the table.
    int32_t i;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        i = cursor < 0 ? 0 : (cursor >= n ? n - 1 : cursor);
        if (energy > points[i].energy) {
            while (energy > points[i].energy)
                ++i;
        } else if (energy < points[i].energy) {
            while (energy < points[i].energy)
                --i;
            ++i;
        } else {
            ++i;
        }
        // At an energy several points share (the two sides of an edge), the
        // first of them is the lower point whichever way the search came.
        while (i >= 2 && points[i - 1].energy == energy && points[i - 2].energy == energy)
            --i;
        cursor = i;
    }

    const CFactorPoint& lo = points[i - 1];
    const CFactorPoint& hi = points[i];
    double d = hi.energy - lo.energy;
    if (d == 0.0) d = kEqualEnergySpacing;
    const double t = (energy - lo.energy) / d;
    for (int32_t j = 0; j < nValues; ++j)
        result.values[j] = lo.values[j] + t * (hi.values[j] - lo.values[j]);
    return result;
}

const CFactorData* FindFactorData(const CFactorCache& cache, const char* key) {
    for (const CFactorData& record : cache)
        if (std::strcmp(TextOf(record.key), key) == 0) return &record;
    return nullptr;
}

CFactorPoint LookupFactors(const CFactorCache& cache, const CText& key, double energy) {
    const CFactorData* record = FindFactorData(cache, TextOf(key));
    if (record == nullptr) Fatal("Not found %s\n", TextOf(key));
    CFactorPoint result = record->primary.Interpolate(energy);
    if (record->secondary.nValues == 2) {
        CFactorPoint magnetic = record->secondary.Interpolate(energy);
        result.values[2] = magnetic.values[0];
        result.values[3] = magnetic.values[1];
    }
    return result;
}
