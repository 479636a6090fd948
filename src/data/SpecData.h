// SPEC data files: text, a file header and scans, each scan a block of
// "#" control lines and data lines.
//
//   #F xrr.spec                      file header lines (#F, #E, #D, #C, #O...)
//   #S 12  ascan  tth 0.1 4 390 1    a scan: its number and command
//   #T 1  (Seconds)                  counting time per point, s (optional)
//   #L TwoTheta  Theta  Seconds  mon  det   the counter names, separated by
//                                    two blanks (a name may hold one blank)
//   0.1 0.05 1 100230 251020         data lines: one number per counter
//   @A 0 0 1 ... \                   MCA lines (and their continuation lines
//                                    after a "\"), skipped
//   #C ...                           other "#" lines inside a scan, skipped
// A scan ends at the next #S or at the end of the file; a blank line ends its
// data (later data lines before the next #S are an error).
//
// Counters are chosen by name: x (default the first, the scanned motor),
// y (default the last, the detector), and optionally the monitor, the
// counting time and sigma.  y holds counts.  The counting time is the chosen
// counter's or else the scan's #T.
//
// Failures: "<name>:<line>: <reason>" or "<name>: <reason>".
#pragma once

#include "data/RawScan.h"

#include <cstddef>
#include <string>

namespace tessarin {

struct CSpecChoice {
    int scan = 0;  // the #S number; 0: the only scan
    std::string x; // counter names; empty: the default
    std::string y;
    std::string monitor; // empty: none
    std::string time;    // empty: #T
    std::string sigma;   // empty: none
};

// Parses the text of a SPEC file (`name` in messages) and takes the chosen
// scan and counters.  Returns false and fills `error` on the first fault.
bool ParseSpec(const char* text, std::size_t size, const std::string& name,
               const CSpecChoice& choice, CRawScan* out, std::string* error);

} // namespace tessarin
