// The table loader as a tensor file uses it: the energy and 18 values per line.
#include "FuzzInput.h"
#include "TableChecks.h"

#include "atoms/FactorTable.h"

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemoryFile file(data, size);
    if (!file.ok()) return 0;
    CFactorTable table(18);
    const CTableFault fault = table.Load(file.path());
    CheckLoadedTable(table, fault);
    ProbeTable(table, data, size);
    return 0;
}
