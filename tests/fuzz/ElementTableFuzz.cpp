// An element atom's table: the element is chosen by the first byte, the rest
// is its <symbol>.ff file (an empty rest stands for a file that cannot be
// opened, so the built-in points are used), then shifted and interpolated,
// linearly and log-log.
#include "FuzzInput.h"
#include "TableChecks.h"

#include "atoms/Elements.h"

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const CElement& element = ElementTable[data[0] % kElementCount];
    CFactorTable table;
    CTableFault fault;
    if (size == 1) {
        fault = LoadElementTable(element, "/nonexistent/element.ff", table);
        if (fault.ok() == (element.Z > kAnomalousElementCount)) std::abort();
    } else {
        CMemoryFile file(data + 1, size - 1);
        if (!file.ok()) return 0;
        fault = LoadElementTable(element, file.path(), table);
    }
    CheckLoadedTable(table, fault);
    const double f0 = ElementFormFactor(element, DoubleAt(data, size, 1));
    for (int i = 0; i < table.points.size(); ++i)
        table.points[i].values[0] += f0 - element.Z;
    ProbeTable(table, data, size);
    CheckBetweenNeighbours(table);
    // As an element atom's record takes f2 (and here f1 too): log-log.
    table.logLogValues = 3;
    ProbeTable(table, data, size);
    CheckBetweenNeighbours(table);
    return 0;
}
