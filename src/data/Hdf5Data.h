// HDF5 files (NeXus among them), read with Debian's libhdf5.
//
// The scan is read from one-dimensional numeric datasets named by their
// paths ("/entry/data/two_theta"): x, y and optionally sigma, the monitor
// and the counting time (these two may also be scalars, one value for every
// point).  When x or y is not named, the NeXus default plot gives it: the
// group named by the root's "default" attribute (else the first group whose
// NX_class is "NXentry"), in it the group named by its "default" attribute
// (else the first whose NX_class is "NXdata"); there the "signal" attribute
// names y, the first name of "axes" names x, and a dataset "<signal>_errors"
// gives sigma when none is named.  y holds detector counts (to which
// Poisson errors apply) when its "units" attribute is "counts", "count" or
// "cts".  What x holds is not read from the file (the options say it).
//
// Failures: "<name>: <reason>" and "<name>: dataset <path>: <reason>".
// libhdf5's own error printing is switched off while a file is read.
#pragma once

#include "data/RawScan.h"

#include <cstddef>
#include <string>

namespace tessarin {

struct CHdf5Choice {
    std::string x, y;    // dataset paths; empty: the NeXus default plot's
    std::string sigma;   // empty: "<signal>_errors" of the default plot, else none
    std::string monitor; // empty: none
    std::string time;    // empty: none
};

// True when the bytes begin like an HDF5 file (its signature at offset 0,
// 512, 1024 or 2048 within `size`).
bool LooksLikeHdf5(const char* head, std::size_t size);

// Reads the file at `path` (named by its path in messages).  Returns false
// and fills `error` on the first fault.
bool ReadHdf5(const std::string& path, const CHdf5Choice& choice, CRawScan* out,
              std::string* error);

// The same for a file held in memory (`name` in messages).
bool ReadHdf5Image(const void* image, std::size_t size, const std::string& name,
                   const CHdf5Choice& choice, CRawScan* out, std::string* error);

} // namespace tessarin
