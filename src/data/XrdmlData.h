// PANalytical XRDML files: XML, read with pugixml.
//
// Read from the file (element names as the instruments write them; an XML
// namespace prefix on them is ignored):
//   <xrdMeasurements>                     the root
//     <xrdMeasurement>                    one or more
//       <usedWavelength intended="K-Alpha 1">   the wavelength:
//         <kAlpha1 unit="Angstrom">, <kAlpha2>, <kBeta>, <ratioKAlpha2KAlpha1>
//         intended "K-Alpha 1" (or none): kAlpha1; "K-Alpha 2": kAlpha2;
//         "K-Beta": kBeta; "K-Alpha": (kAlpha1 + r kAlpha2) / (1 + r);
//         units "Angstrom" or "nm"
//       <scan scanAxis="2Theta-Omega">    one or more; all scans of all
//                                         measurements are counted in order
//         <dataPoints>
//           <positions axis="2Theta" unit="deg">  per axis, either
//             <startPosition>, <endPosition>  (evenly spaced points), or
//             <listPositions> (one per point), or <commonPosition> (fixed)
//           <commonCountingTime unit="seconds"> or <countingTimes> (per point)
//           <intensities unit="counts"> or <counts unit="counts">: the
//             values; unit "counts" (detector counts) or "cps" (counts per
//             second, turned back into counts with the counting time)
//           <beamAttenuationFactors> (optional): one factor per point, which
//             the intensities are multiplied by
// The scan axis: for "2Theta", "2Theta-Omega", "Omega-2Theta" and "Gonio"
// the 2Theta positions (AxisKind::TwoTheta); for any other axis its own
// positions, an Angle in "deg" and Other in any other unit.
//
// Failures: "<name>:<line>: not well-formed XML (<reason>)" and, for what
// the file holds, "<name>:<line>: element <x>: <reason>" with the line of the
// element, or "<name>: <reason>" for the file as a whole.
#pragma once

#include "data/RawScan.h"

#include <cstddef>
#include <string>

namespace tessarin {

// Parses the text of an XRDML file (`name` in messages).  `scan` (from 1)
// chooses among several scans; 0 takes the only one (several are then an
// error that says how many there are).  Returns false and fills `error` on
// the first fault.
bool ParseXrdml(const char* text, std::size_t size, const std::string& name, int scan,
                CRawScan* out, std::string* error);

} // namespace tessarin
