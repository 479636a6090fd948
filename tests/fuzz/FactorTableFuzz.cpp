// The table loader as a scalar factor file uses it (energy, f1, f2 per line),
// then interpolation at the table's own energies, between them, outside
// them and at energies taken from the input.
#include "FuzzInput.h"
#include "TableChecks.h"

#include "atoms/FactorTable.h"

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemoryFile file(data, size);
    if (!file.ok()) return 0;
    CFactorTable table(2);
    const CTableFault fault = table.Load(file.path());
    CheckLoadedTable(table, fault);
    ProbeTable(table, data, size);
    return 0;
}
