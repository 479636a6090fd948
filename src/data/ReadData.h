// Measured data files of every format the program reads, behind one call:
// ReadData(path, options) recognises the format from the content (or takes
// the one the options force), reads the scan with the format's reader and
// turns it into the values a fit uses (data/ScanValues.h).
//
// Formats and their readers: plain text (data/TextData.h), PANalytical XRDML
// (data/XrdmlData.h), Rigaku RAS (data/RasData.h), SPEC (data/SpecData.h),
// HDF5 and NeXus (data/Hdf5Data.h).  Recognised: the HDF5 signature; XML
// (the first character that is not blank is '<'): XRDML; a first line that
// is not blank beginning with "*RAS_": RAS; a line "#S <number>" anywhere:
// SPEC; anything else: text.
//
// Which option applies to which format:
//   columns                       text
//   x                             text (the older spelling of what x holds:
//                                 "qz", "theta", "2theta", "energy"), SPEC
//                                 (a counter name), HDF5 (a dataset path)
//   y, monitor                    SPEC (counter), HDF5 (dataset path)
//   sigma                         every format: "poisson"; SPEC and HDF5 also
//                                 a counter or dataset
//   time                          every format: a time > 0 (s), true (the
//                                 file's time) or false (no rates); SPEC and
//                                 HDF5 also a counter or dataset
//   x_unit                        text, SPEC, HDF5
//   scan                          XRDML, RAS, SPEC
//   energy, wavelength, range, exclude   every format
// An option given for a format it does not apply to is an error, so that a
// misunderstanding is never silent.
#pragma once

#include "data/ScanValues.h"
#include "data/TextData.h"

#include <cstddef>
#include <string>

namespace tessarin {

enum class DataFormat { Auto, Text, Xrdml, Ras, Spec, Hdf5 };

// The format named "text", "xrdml", "ras", "spec" or "hdf5"; false otherwise.
bool ParseDataFormat(const std::string& name, DataFormat* format);

// The format of a file that begins with these bytes (the whole file for all
// but HDF5, whose signature is in the first 2056 bytes).
DataFormat DetectDataFormat(const char* head, std::size_t size);

// An option whose kind depends on the format (a name, a number, a flag),
// as the caller got it.
struct COptionValue {
    enum class Kind { Absent, Text, Number, Boolean, Other };
    Kind kind = Kind::Absent;
    std::string text;  // Text
    double number = 0; // Number
    bool flag = false; // Boolean
    std::string shown; // the value as messages show it ("\"q\"", "2", "true", "table")
    bool given() const { return kind != Kind::Absent; }
};

struct CDataOptions {
    DataFormat format = DataFormat::Auto;
    CDataColumns columns;
    bool columnsGiven = false;
    COptionValue x, y, sigma, monitor, time;
    AxisKind xUnit = AxisKind::Unknown; // x_unit: Q, Theta, TwoTheta; Unknown: not given
    double energy = 0.0;                // eV; 0: not given
    double wavelength = 0.0;            // Angstrom; 0: not given
    double lightK0 = 0.0;               // 1/Angstrom: the older x option converts at it without
                                        // energy or wavelength (the light's wave number)
    int scan = 0;                       // 0: not given
    bool rangeGiven = false;
    double xMin = 0.0, xMax = 0.0;
    std::vector<std::pair<double, double>> exclude;
};

// Reads the file at `path` (named by its path in messages).  Returns false
// and fills `error` on the first fault: a file that cannot be read, an
// option that does not apply to its format, a fault in its content (with the
// line, XML element or HDF5 dataset), a point the options cannot convert.
// `format` (when given) receives the format read.
bool ReadData(const std::string& path, const CDataOptions& options, CDataSet* out,
              std::string* error, DataFormat* format = nullptr);

// The same for a file held in memory, named `name` in messages.
bool ParseData(const char* data, std::size_t size, const std::string& name,
               const CDataOptions& options, CDataSet* out, std::string* error,
               DataFormat* format = nullptr);

} // namespace tessarin
