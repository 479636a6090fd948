// From a scan as the file holds it (data/RawScan.h) to the values a fit
// uses: the axis converted to q_z, intensities with their standard errors,
// normalised by attenuation, monitor and counting time, and the points
// selected by range and exclusion.
#pragma once

#include "data/RawScan.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tessarin {

// What the x column of a text file holds, in the older spelling of the
// option `x` (the result keeps x as written and adds q_z).
enum class XQuantity {
    Qz,       // q_z in 1/Angstrom
    Theta,    // the glancing angle theta (degrees) of a specular scan
    TwoTheta, // the scattering angle 2 theta (degrees) of a specular scan
    Energy,   // photon energy in eV
};

// The quantity named "qz", "theta", "2theta" or "energy"; false otherwise.
bool ParseXQuantity(const std::string& name, XQuantity* quantity);

// The axis named by x_unit: "q", "theta" or "2theta"; false otherwise.
bool ParseAxisUnit(const std::string& name, AxisKind* axis);

// Converts the x column (and the resolution, when read) of a specular scan to
// q_z (1/Angstrom) at the wave number k0 (1/Angstrom).  Instrument files give
// the glancing angle theta between beam and surface, which is the program's
// polar angle minus 90 degrees, so
//   q_z = 2 k0 sin(theta) = 4 pi sin(theta) / lambda,
// theta = 2theta / 2 for a 2theta column, positive for light from above as
// everywhere in the program.  A resolution (whatever width it is, sigma or
// FWHM) is carried over with the local slope:
//   dq_z = 2 k0 cos(theta) dtheta = k0 cos(2theta / 2) d(2theta), angles in rad.
// For Qz the values are copied.  Angles must lie in -90 ... 90 degrees
// (theta) or -180 ... 180 degrees (2theta); Energy has no q_z.  Returns false
// and fills `error` ("<name>:<line>: ...") otherwise.
bool ConvertToQz(const CRawScan& data, XQuantity quantity, double k0, const std::string& name,
                 std::vector<double>* qz, std::vector<double>* qzResolution, std::string* error);

// Where the errors come from.
enum class SigmaSource {
    Automatic, // the file's errors; Poisson errors for counts without them
    Poisson,   // sqrt(max(counts, 1)) whatever the file holds
};

// Whether intensities become rates.
enum class TimeSource {
    Automatic, // File, unless a monitor normalises (it already counts the time)
    File,      // divided by the file's counting time when it has one
    None,      // kept as they are (counts stay counts)
    Fixed,     // divided by the same time for every point
};

// The choices FinishScan applies.
struct CScanChoices {
    AxisKind xUnit = AxisKind::Unknown; // what an axis the file leaves Unknown holds (x_unit):
                                        // Q, Theta or TwoTheta; Unknown is read as Q
    bool quantityGiven = false;         // the older `x` option of text files was given
    XQuantity quantity = XQuantity::Qz; // ... and says this
    double wavelength = 0.0;            // Angstrom, from the options; 0: the file's
    double lightK0 = 0.0;               // 1/Angstrom: the older `x` option converts at this
                                        // wave number when the options give no wavelength
    SigmaSource sigma = SigmaSource::Automatic;
    TimeSource time = TimeSource::Automatic;
    double fixedTime = 0.0;                         // s, for TimeSource::Fixed
    bool rangeGiven = false;                        // range = {xMin, xMax}
    double xMin = 0.0, xMax = 0.0;                  // in the unit of the result's x
    std::vector<std::pair<double, double>> exclude; // intervals of x left out
};

// The values of one scan as a fit uses them; arrays one entry per point kept.
struct CDataSet {
    std::vector<double> x;            // q_z (1/Angstrom) when known, else the axis as written
    std::vector<double> y;            // intensities, normalised
    std::vector<double> sigma;        // standard errors of y; empty when not known
    std::vector<double> resolution;   // the file's resolution, unit of its axis; may be empty
    std::vector<double> qz;           // q_z, 1/Angstrom; empty when not known
    std::vector<double> qzResolution; // the resolution in q_z; empty when not known
    std::vector<double> angle;        // the file's angle axis, degrees; empty when none
    std::string quantity;             // what x holds: "qz", "theta", "2theta", "energy" or
                                      // the lower-case name of another axis
    std::string axis;                 // what `angle` holds ("theta", "2theta", "omega", ...)
    double energy = 0.0;              // eV at which angles were converted; 0: none were
    double fileWavelength = 0.0;      // Angstrom, the file's own; 0: it gives none
    bool selected = false;            // range or exclude was applied
    int total = 0;                    // points read
    int kept = 0;                     // points kept
};

// Turns intensities in counts per second back into the counts they came
// from, y_i t_i with the counting times of `raw` (which must be known), and
// marks them as counts.  Returns false with the first point whose count
// leaves the range of numbers in `bad` (counted from 0; that point and the
// ones after it are left as they were).
bool CountsFromRates(CRawScan* raw, std::size_t* bad);

// Applies `choices` to `raw` (named `name` in messages).  y and sigma are
//   y = y_file * a / (m * t),   sigma = sigma_file * a / (m * t)
// with the attenuation factor a, the monitor m and the counting time t
// (each 1 when absent; t only when rates are asked for, by default when the
// file has a counting time and no monitor is used); Poisson errors are
// sqrt(max(y_file, 1)) * a / (m * t).  Attenuation factors, monitors and
// times must be positive.  The axis becomes q_z when it is an angle and a
// wavelength is known (the options' before the file's).  Returns false with
// `error` ("<name>:<line>: ..." or "<name>: ...") on a fault.
bool FinishScan(const CRawScan& raw, const CScanChoices& choices, const std::string& name,
                CDataSet* out, std::string* error);

} // namespace tessarin
