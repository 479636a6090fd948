// Rigaku RAS files: text, one or more scans, each a header of keyword lines
// and a block of data lines.
//
//   *RAS_DATA_START                       (optional) a scan begins
//   *RAS_HEADER_START
//   *MEAS_SCAN_AXIS_X "TwoThetaOmega"     keyword lines: *KEY "value"
//   ...
//   *RAS_HEADER_END
//   *RAS_INT_START
//   0.1000 25321 1.0000                   position, intensity, attenuation
//   ...                                   factor (optional, default 1)
//   *RAS_INT_END
//   *RAS_DATA_END                         (optional)
//
// Keywords read (others are skipped): *MEAS_SCAN_AXIS_X, the axis (names
// holding "TwoTheta" or "2Theta" are 2theta scans; others an Angle in "deg",
// else Other); *MEAS_SCAN_UNIT_X ("deg"); *MEAS_SCAN_UNIT_Y ("counts", or
// "cps": counts per second, turned back into counts with the counting time);
// *HW_XG_WAVE_LENGTH_ALPHA1 with *HW_XG_WAVE_LENGTH_UNIT ("Angstrom", the
// default, or "nm"): the wavelength; *MEAS_SCAN_SPEED with
// *MEAS_SCAN_SPEED_UNIT and *MEAS_SCAN_STEP: the counting time per point,
// 60 |step| / speed for "deg/min", the speed itself for "s" or "sec".
// The intensities are multiplied by the attenuation factors.
//
// Failures: "<name>:<line>: <reason>" or "<name>: <reason>".
#pragma once

#include "data/RawScan.h"

#include <cstddef>
#include <string>

namespace tessarin {

// Parses the text of a RAS file (`name` in messages).  `scan` (from 1)
// chooses among several scans; 0 takes the only one.  Returns false and
// fills `error` on the first fault.
bool ParseRas(const char* text, std::size_t size, const std::string& name, int scan, CRawScan* out,
              std::string* error);

} // namespace tessarin
