// Fuzz target for the plain-text data reader (ParseDataText, as used by
// vovu.data.Read for text files).  The first byte chooses the columns and the x quantity,
// the rest is the file text.  Besides not crashing, a successful parse must
// give rows of equal length with finite values, positive sigma and
// non-negative resolution, and a failed one a message naming the file.
#include "data/ScanValues.h"
#include "data/TextData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tessarin;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = bytes[0];
    CDataColumns columns;
    if (choice & 1) {
        // An explicit choice, columns 1 ... 6 (0 for none).
        columns.x = 1 + (choice >> 1) % 3;
        columns.y = 1 + (choice >> 3) % 3;
        columns.sigma = (choice >> 5) % 4;
        columns.resolution = (choice >> 7) ? 4 : 0;
    }
    const char* text = reinterpret_cast<const char*>(bytes + 1);
    CRawScan data;
    std::string error;
    if (!ParseDataText(text, size - 1, "fuzz.dat", columns, &data, &error)) {
        Require(error.compare(0, 8, "fuzz.dat") == 0);
        return 0;
    }
    const size_t n = data.y.size();
    Require(n > 0 && data.x.size() == n && data.lines.size() == n);
    Require(data.sigma.empty() || data.sigma.size() == n);
    Require(data.resolution.empty() || data.resolution.size() == n);
    for (size_t i = 0; i < n; ++i) {
        Require(std::isfinite(data.x[i]) && std::isfinite(data.y[i]));
        Require(i == 0 || data.lines[i] > data.lines[i - 1]);
        if (!data.sigma.empty()) Require(data.sigma[i] > 0.0 && std::isfinite(data.sigma[i]));
        if (!data.resolution.empty())
            Require(data.resolution[i] >= 0.0 && std::isfinite(data.resolution[i]));
    }
    const XQuantity quantity = (choice & 2) ? XQuantity::TwoTheta : XQuantity::Theta;
    std::vector<double> qz, qzResolution;
    if (ConvertToQz(data, quantity, 4.0, "fuzz.dat", &qz, &qzResolution, &error)) {
        Require(qz.size() == n);
        for (double q : qz)
            Require(std::fabs(q) <= 8.0);
    }
    return 0;
}
