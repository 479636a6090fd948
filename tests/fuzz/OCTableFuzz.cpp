// An OCTable: the number of values per line (0 to 20) from the first byte,
// the rest is the table file; then Get at energies from the input.
#include "FuzzInput.h"
#include "TableChecks.h"

#include "atoms/FactorTable.h"

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    CMemoryFile file(data + 1, size - 1);
    if (!file.ok()) return 0;
    CFactorTable table(data[0] % (kMaxFactorValues + 1));
    const CTableFault fault = table.Load(file.path());
    CheckLoadedTable(table, fault);
    ProbeTable(table, data, size);
    return 0;
}
