// Checks shared by the fuzz targets of the data-file readers (src/data):
// what a reader promises of every scan it returns, and what FinishScan
// promises of the values it makes of one.  A broken promise aborts, which
// libFuzzer reports with the input.
#pragma once

#include "data/RawScan.h"
#include "data/ScanValues.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace tessarin::fuzz {

inline void Require(bool condition) {
    if (!condition) std::abort();
}

// Empty, or n finite values.
inline void RequirePerPoint(const std::vector<double>& values, size_t n) {
    Require(values.empty() || values.size() == n);
    for (double v : values)
        Require(std::isfinite(v));
}

// A failure's message begins with the file's name.
inline void RequireNamed(const std::string& error, const std::string& name) {
    Require(error.compare(0, name.size(), name) == 0 && error.size() > name.size() + 2);
}

// A scan as a reader returns it: at least one point, every array one finite
// value per point, lines (when kept) rising.
inline void RequireRawScan(const CRawScan& scan) {
    const size_t n = scan.y.size();
    Require(n > 0 && scan.x.size() == n);
    for (const std::vector<double>* values : {&scan.x, &scan.y, &scan.sigma, &scan.resolution,
                                              &scan.attenuation, &scan.monitor, &scan.time})
        RequirePerPoint(*values, n);
    Require(scan.lines.empty() || scan.lines.size() == n);
    for (size_t i = 0; i < scan.lines.size(); ++i)
        Require(scan.lines[i] > 0 && (i == 0 || scan.lines[i] > scan.lines[i - 1]));
    Require(scan.wavelength == 0.0 || (scan.wavelength > 0.0 && scan.wavelength < 1e3));
    Require(!scan.axisName.empty() || scan.axis == AxisKind::Unknown);
}

// FinishScan on a scan a reader returned, with the choices the bits of
// `choice` make: x_unit, a wavelength, Poisson errors, the counting time, a
// range and an excluded interval.  A success gives the points kept with
// finite values, positive errors and |q_z| <= 4 pi / lambda.
inline void RequireFinished(const CRawScan& scan, unsigned choice, const std::string& name) {
    static const AxisKind units[] = {AxisKind::Unknown, AxisKind::Q, AxisKind::Theta,
                                     AxisKind::TwoTheta};
    static const TimeSource times[] = {TimeSource::Automatic, TimeSource::File, TimeSource::None,
                                       TimeSource::Fixed};
    CScanChoices choices;
    choices.xUnit = units[choice & 3];
    choices.wavelength = (choice & 4) ? 1.5406 : 0.0;
    choices.sigma = (choice & 8) ? SigmaSource::Poisson : SigmaSource::Automatic;
    choices.time = times[(choice >> 4) & 3];
    choices.fixedTime = 2.0;
    if (choice & 64) {
        choices.rangeGiven = true;
        choices.xMin = 0.01;
        choices.xMax = 0.3;
    }
    if (choice & 128) choices.exclude.emplace_back(0.05, 0.1);

    CDataSet data;
    std::string error;
    if (!FinishScan(scan, choices, name, &data, &error)) {
        RequireNamed(error, name);
        return;
    }
    const size_t kept = static_cast<size_t>(data.kept);
    Require(data.kept > 0 && data.kept <= data.total &&
            data.total == static_cast<int>(scan.y.size()));
    Require(data.x.size() == kept && data.y.size() == kept);
    for (const std::vector<double>* values : {&data.x, &data.y, &data.sigma, &data.resolution,
                                              &data.qz, &data.qzResolution, &data.angle})
        RequirePerPoint(*values, kept);
    for (double s : data.sigma)
        Require(s > 0.0);
    const double wavelength = choices.wavelength > 0.0 ? choices.wavelength : scan.wavelength;
    if (!data.angle.empty() && !data.qz.empty()) {
        const double limit = 4.0 * 3.14159265358979323846 / wavelength * (1.0 + 1e-12);
        for (double q : data.qz)
            Require(std::fabs(q) <= limit);
    }
}

} // namespace tessarin::fuzz
