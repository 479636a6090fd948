// Fuzz target for the reader of SPEC scan files, the diffractometer format
// (ParseSpec, as vovu.data.Read uses it for files with a "#S <number>"
// line).  The first byte chooses the choices FinishScan is run with (as
// RequireFinished reads it), the second the scan
// number (its low two bits: 0 for the only scan, else #S 1 ... 3) and the
// counters x, y, monitor, time and sigma (each the default or a name); the
// rest is the file.  A scan read must keep the readers' promises
// (ScanChecks.h), with the line of every point; a failure names the file.
#include "ScanChecks.h"
#include "data/SpecData.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const unsigned choice = bytes[0];
    const unsigned counters = bytes[1];
    // Each counter the default ("") or a name, among them those of the seeds.
    static const char* const sigmas[] = {"", "a", "b", "e"};
    CSpecChoice spec;
    spec.scan = static_cast<int>(counters & 3);
    spec.x = (counters & 4) ? "Two Theta" : "";
    spec.y = (counters & 8) ? "det" : "";
    spec.monitor = (counters & 16) ? "mon" : "";
    spec.time = (counters & 32) ? "Seconds" : "";
    spec.sigma = sigmas[counters >> 6];
    const std::string name = "fuzz.spec";
    CRawScan scan;
    std::string error;
    if (!ParseSpec(reinterpret_cast<const char*>(bytes + 2), size - 2, name, spec, &scan, &error)) {
        fuzz::RequireNamed(error, name);
        return 0;
    }
    fuzz::RequireRawScan(scan);
    fuzz::Require(scan.lines.size() == scan.y.size());
    for (double s : scan.sigma)
        fuzz::Require(s > 0.0);
    fuzz::RequireFinished(scan, choice, name);
    return 0;
}
