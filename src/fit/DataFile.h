// Measured data files: a text table with the columns x, y and optionally the
// standard error sigma_y and the resolution, and the conversion of an angle
// column to the momentum transfer q_z.
//
// Format, line by line (lines end with "\n", "\r\n" or "\r"; a UTF-8 byte
// order mark at the start is skipped):
// - "#" starts a comment that runs to the end of the line; blank lines and
//   lines holding only a comment are skipped anywhere;
// - fields are separated by blanks or tabs, or by commas (blanks around a
//   comma are allowed; two commas with nothing between them, or a comma at
//   the start or end of a line, make an empty field, which is an error);
// - decimal commas are not read: a data line of several words (separated by
//   blanks or ';') in which a comma stands between two digits
//   ("0,0100<TAB>9,50e-01") is an error naming that word, not two fields;
// - header lines: the lines before the first data line whose x field (the
//   first, or the chosen x column) is missing or not a number: column titles
//   such as "q R dR" or "2theta,counts".  From the first data line on, every
//   line that is not skipped is a data line, and a line of text is an error
//   (a measured value is never dropped silently);
// - numbers are decimal, with an optional sign and exponent ("1", "+2.5",
//   "-3e-4", ".5"); "nan", "inf", hexadecimal and out-of-range values are
//   errors in the columns that are read;
// - every data line has as many fields as the first one.
//
// Columns: without a column choice the file must have 2 to 4 fields per
// line, read as x, y, sigma, resolution.  With a choice (1-based column
// numbers, 0 for sigma or resolution when there is none) the file may have
// more fields; only the chosen ones must be numbers, the others are counted.
// sigma must be positive, the resolution zero or positive.
//
// Limits (base/Limits.h): files of at most limits::kMaxDataFileBytes bytes,
// limits::kMaxDataRows data lines and limits::kMaxDataFields fields per
// line.  Every failure is a message "<name>:<line>: <reason>" (or
// "<name>: <reason>" for the file as a whole).
#pragma once

#include "base/Limits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessarin {

// The columns to read, 1-based.  kAutoColumn for sigma or resolution (the
// default choice) takes them from the columns 3 and 4 when the file has them,
// and then lines may have at most 4 fields.
constexpr int kAutoColumn = -1;
struct CDataColumns {
    int x = 1;
    int y = 2;
    int sigma = kAutoColumn;      // 0: none
    int resolution = kAutoColumn; // 0: none
};

struct CMeasuredData {
    std::vector<double> x;          // the x column as written
    std::vector<double> y;          // the measured values
    std::vector<double> sigma;      // standard errors of y; empty when not read
    std::vector<double> resolution; // in the unit of x; empty when not read
    std::vector<int> lines;         // the file's line number of each row (from 1)
    int fields = 0;                 // fields per data line
};

// Parses the text of a data file; `name` is used in messages.  Returns false
// and fills `error` on the first fault; `out` is then unspecified.
bool ParseDataText(const char* text, std::size_t size, const std::string& name,
                   const CDataColumns& columns, CMeasuredData* out, std::string* error);

// Reads and parses the file at `path` (named by its path in messages).
bool ReadDataFile(const std::string& path, const CDataColumns& columns, CMeasuredData* out,
                  std::string* error);

// What the x column holds.
enum class XQuantity {
    Qz,       // q_z in 1/Angstrom
    Theta,    // the glancing angle theta (degrees) of a specular scan
    TwoTheta, // the scattering angle 2 theta (degrees) of a specular scan
    Energy,   // photon energy in eV
};

// The quantity named "qz", "theta", "2theta" or "energy"; false otherwise.
bool ParseXQuantity(const std::string& name, XQuantity* quantity);

// Converts the x column (and the resolution, when read) of a specular scan to
// q_z (1/Angstrom) at the wave number k0 (1/Angstrom).  Instrument files give
// the glancing angle theta between beam and surface, which is the program's
// polar angle minus 90 degrees, so
//   q_z = 2 k0 sin(theta),   theta = 2theta / 2 for a 2theta column,
// positive for light from above as everywhere in the program.  A resolution
// (whatever width it is, sigma or FWHM) is carried over with the local slope:
//   dq_z = 2 k0 cos(theta) dtheta = k0 cos(2theta / 2) d(2theta), angles in rad.
// For Qz the values are copied.  Angles must lie in -90 ... 90 degrees
// (theta) or -180 ... 180 degrees (2theta); Energy has no q_z.  Returns false
// and fills `error` ("<name>:<line>: ...") otherwise.
bool ConvertToQz(const CMeasuredData& data, XQuantity quantity, double k0, const std::string& name,
                 std::vector<double>* qz, std::vector<double>* qzResolution, std::string* error);

} // namespace tessarin
