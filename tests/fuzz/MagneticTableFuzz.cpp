// A magnetic file atom's two tables (charge and magnetic factors, 2 values
// each), split from the input at its first byte 0xff, looked up together
// through the factor cache as the atom does.
#include "FuzzInput.h"
#include "TableChecks.h"

#include "atoms/FactorTable.h"

#include <cstring>

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* mark = std::memchr(data, 0xff, size);
    const size_t split =
        mark ? static_cast<size_t>(static_cast<const uint8_t*>(mark) - data) : size;
    CMemoryFile charge(data, split);
    CMemoryFile magnetic(data + (split < size ? split + 1 : size),
                         split < size ? size - split - 1 : 0);
    if (!charge.ok() || !magnetic.ok()) return 0;

    CFactorData record;
    record.key = MakeText("magnetic0");
    record.primary.nValues = 2;
    record.secondary.nValues = 2;
    CTableFault fault = record.primary.Load(charge.path());
    CheckLoadedTable(record.primary, fault);
    if (!fault.ok()) return 0;
    fault = record.secondary.Load(magnetic.path());
    CheckLoadedTable(record.secondary, fault);
    if (!fault.ok()) return 0;

    CFactorCache cache;
    cache.push_back(record);
    for (const CFactorTable* table : {&record.primary, &record.secondary})
        for (int i = 0; i < table->points.size() && i < 32; ++i)
            LookupFactors(cache, record.key, table->points[i].energy);
    for (size_t offset = 0; offset + 8 <= size && offset < 64; offset += 8)
        LookupFactors(cache, record.key, DoubleAt(data, size, offset));
    return 0;
}
