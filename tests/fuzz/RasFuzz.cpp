// Fuzz target for the RAS reader (ParseRas, as vovu.data.Read uses it for
// files beginning with "*RAS_").  The first byte chooses the scan (its low
// two bits: 0 for the only one, else 1 ... 3) and the choices FinishScan is
// then run with (the byte as RequireFinished reads it); the rest is the
// file.  A scan read must keep the readers' promises (ScanChecks.h), with
// the line of every point; a failure names the file.
#include "ScanChecks.h"
#include "data/RasData.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = bytes[0];
    const std::string name = "fuzz.ras";
    CRawScan scan;
    std::string error;
    if (!ParseRas(reinterpret_cast<const char*>(bytes + 1), size - 1, name,
                  static_cast<int>(choice & 3), &scan, &error)) {
        fuzz::RequireNamed(error, name);
        return 0;
    }
    fuzz::RequireRawScan(scan);
    fuzz::Require(scan.lines.size() == scan.y.size());
    fuzz::RequireFinished(scan, choice, name);
    return 0;
}
