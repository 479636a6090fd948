#include "atoms/Elements.h"

#include "base/Error.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// s = q / (4 pi) with pi taken as 3.141592.
constexpr double kScatteringVectorPerQ = 0.07957748810157397;

} // namespace

const CElement* FindElement(const char* symbol) {
    for (const CElement& element : ElementTable)
        if (std::strcmp(element.symbol, symbol) == 0) return &element;
    return nullptr;
}

double ElementFormFactor(const CElement& element, double q) {
    const double* c = element.coefficients;
    const double s = q * kScatteringVectorPerQ;
    const double s2 = s * s;
    return c[0] * std::exp(-c[5] * s2) + c[1] * std::exp(-c[6] * s2) + c[2] * std::exp(-c[7] * s2) +
           c[3] * std::exp(-c[8] * s2) + c[4];
}

CTableFault LoadElementTable(const CElement& element, const char* path, CFactorTable& table) {
    table.nValues = 2;
    CTableFault fault = table.Load(path);
    if (fault.kind != CTableFault::kCannotOpen) return fault;
    if (element.Z > kAnomalousElementCount) return fault;
    table.points.clear();
    const int32_t begin = AnomalousBounds[element.Z - 1];
    const int32_t end = AnomalousBounds[element.Z];
    for (int32_t i = begin; i < end; ++i) {
        CFactorPoint point;
        point.energy = AnomalousPoints[i][0];
        point.values[0] = AnomalousPoints[i][1];
        point.values[1] = AnomalousPoints[i][2];
        table.points.push_back(point);
    }
    return CTableFault();
}

void BuildElementFactors(CFactorCache& cache, const char* key, const char* symbol, double q) {
    const CElement& element = BuildElementRecord(cache, key, symbol, q);
    std::fflush(stdout);
    std::fprintf(stderr, "Using f(q,E) = %f + f1(E) + I*f2(E) for element %s\n",
                 ElementFormFactor(element, q), symbol);
}

const CElement& BuildElementRecord(CFactorCache& cache, const char* key, const char* symbol,
                                   double q) {
    CFactorData record;
    record.key = MakeText(key);

    const CElement* element = FindElement(symbol);
    if (element == nullptr) Fail("Element not found\n");
    record.elementIndex = element->Z - 1;
    std::memcpy(record.coefficients, element->coefficients, sizeof record.coefficients);

    // A file <symbol>.ff in the working directory replaces the built-in points.
    const std::string path = std::string(symbol) + ".ff";
    const CTableFault fault = LoadElementTable(*element, path.c_str(), record.primary);
    if (fault.kind == CTableFault::kCannotOpen) Fail("Element not found\n");
    if (!fault.ok())
        Fail("Error loading or parsing file %s%s.\n", path.c_str(), fault.Suffix().c_str());

    const double shift = ElementFormFactor(*element, q) - element->Z;
    for (CFactorPoint& point : record.primary.points)
        point.values[0] += shift;

    cache.push_back(record);
    return *element;
}
