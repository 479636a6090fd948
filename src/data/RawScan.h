// One measured scan as a file holds it, before units, errors and
// normalisation are applied: what every data-file reader of src/data gives.
//
// The arrays that are not empty have one entry per point, in file order.
// `y` is kept as written (counts or rates); the factors that turn it into
// the values fitted (attenuation, monitor, counting time) are kept beside it
// and applied by FinishScan (data/ScanValues.h), which also computes Poisson
// errors from the counts.
#pragma once

#include <string>
#include <vector>

namespace tessarin {

// What the scan's axis holds.
enum class AxisKind {
    Unknown,  // not said by the file: the options say it (x_unit)
    Q,        // q_z in 1/Angstrom
    Theta,    // the glancing angle theta, degrees
    TwoTheta, // the scattering angle 2 theta, degrees
    Angle,    // another angle (omega of a rocking curve, phi, ...), degrees
    Other,    // anything else (a position in mm, a temperature), as written
};

struct CRawScan {
    std::string axisName; // the axis as the file names it ("2Theta", a counter)
    AxisKind axis = AxisKind::Unknown;
    std::vector<double> x;           // the axis, as written
    std::vector<double> y;           // intensities as written
    bool counts = false;             // y are detector counts (Poisson errors apply)
    std::vector<double> sigma;       // standard errors of y from the file; empty: none
    std::vector<double> resolution;  // widths of x from the file, unit of x; empty: none
    std::vector<double> attenuation; // factors y is multiplied by (absorbers); empty: 1
    std::vector<double> monitor;     // monitor counts y is divided by; empty: none
    std::vector<double> time;        // counting time of each point, s; empty: not known
    double wavelength = 0.0;         // Angstrom, from the file; 0: the file gives none
    std::vector<int> lines;          // the file's line of each point (from 1); empty: no lines
    std::string where;               // what holds the points, for messages when there
                                     // are no lines ("element <intensities>", "dataset /a/y")
};

// Whether the option scan (from 1; 0: the only one) can choose among the
// `count` scans of the file `name`: "" when it can, else the message
// ("<name>: holds 2 scans; choose one with scan = 1 ... 2", "<name>: scan 3
// asked for, but the file holds 2 scans").  For files whose scans are
// counted in file order.
inline std::string ScanChoiceProblem(const std::string& name, int scan, int count) {
    if (scan == 0 && count > 1)
        return name + ": holds " + std::to_string(count) + " scans; choose one with scan = 1 ... " +
               std::to_string(count);
    if (scan > count)
        return name + ": scan " + std::to_string(scan) + " asked for, but the file holds " +
               std::to_string(count) + (count == 1 ? " scan" : " scans");
    return "";
}

} // namespace tessarin
