// Plain-text data files: a table with the columns x, y and optionally the
// standard error sigma_y, the resolution, a monitor and a counting time.
//
// Format, line by line (lines end with "\n", "\r\n" or "\r"; a UTF-8 byte
// order mark at the start is skipped):
// - "#" starts a comment that runs to the end of the line; a line whose
//   first character that is not blank is ';', '!' or '%' is a comment line
//   (instruments write their headers so); blank lines and lines holding only
//   a comment are skipped anywhere;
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
// numbers, 0 for an optional column that is not read) the file may have more
// fields; only the chosen ones must be numbers, the others are counted.
// sigma, monitor and time must be positive, the resolution zero or positive.
//
// Limits (base/Limits.h): files of at most limits::kMaxDataFileBytes bytes,
// limits::kMaxDataRows data lines and limits::kMaxDataFields fields per
// line.  Every failure is a message "<name>:<line>: <reason>" (or
// "<name>: <reason>" for the file as a whole).
#pragma once

#include "base/Limits.h"
#include "data/RawScan.h"

#include <cstddef>
#include <string>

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
    int monitor = 0;              // 0: none
    int time = 0;                 // counting time, s; 0: none
};

// Parses the text of a data file; `name` is used in messages.  Fills x, y,
// the columns chosen and `lines` of `out` (its axis is Unknown: the options
// say what x is).  Returns false and fills `error` on the first fault; `out`
// is then unspecified.
bool ParseDataText(const char* text, std::size_t size, const std::string& name,
                   const CDataColumns& columns, CRawScan* out, std::string* error);

} // namespace tessarin
