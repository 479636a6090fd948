/*
 * Turns a data file into a CDataSet in three steps. First the format is taken from the options or
 * recognised from the file's first bytes. Then the options are checked against that format and
 * split into reader choices and scan choices. Finally the format's reader fills a CRawScan, which
 * FinishScan turns into the data set. ParseData works on bytes in memory, while ReadData starts
 * from a path and hands HDF5 files to ReadHdf5 by path, so they are never loaded whole as text.
 */
#include "data/ReadData.h"

#include "base/Constants.h"
#include "data/Hdf5Data.h"
#include "data/RasData.h"
#include "data/SpecData.h"
#include "data/TextInput.h"
#include "data/XrdmlData.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tessarin {

namespace {

// Maps each selectable format to its spelling for ParseDataFormat and to its phrase for messages
// via Article.
const struct {
    DataFormat format;
    const char* name;    // as the option `format` names it
    const char* article; // "a text file", in messages
} kFormats[] = {{DataFormat::Text, "text", "a text file"},
                {DataFormat::Xrdml, "xrdml", "an XRDML file"},
                {DataFormat::Ras, "ras", "a RAS file"},
                {DataFormat::Spec, "spec", "a SPEC file"},
                {DataFormat::Hdf5, "hdf5", "an HDF5 file"}};

std::string Article(DataFormat format) {
    for (const auto& f : kFormats)
        if (f.format == format) return f.article;
    // Formats missing from the table, such as Auto, are named "a file".
    return "a file";
}

// Whether the first "#S <digits>" line of a text is there.
bool HasSpecScanLine(std::string_view text) {
    // Lines split at each \r or \n, so CRLF text gives empty lines that fail the size test. A line
    // matches when it starts with "#S " and its first non-space after that is a digit: "#S 12
    // ascan" matches, but "#S x" and "#Scan 1" do not. Any matching line, not only the first,
    // returns true.
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        const std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (line.size() >= 4 && line.compare(0, 3, "#S ") == 0) {
            const size_t digit = line.find_first_not_of(' ', 3);
            if (digit != std::string_view::npos && line[digit] >= '0' && line[digit] <= '9')
                return true;
        }
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return false;
}

// The choices of the readers, from the options.
struct CReaderChoices {
    CDataColumns columns;
    int scan = 0;
    CSpecChoice spec;
    CHdf5Choice hdf5;
};

// Checks options against one format and writes failures to the shared error string. The name is
// held by reference.
class COptionCheck {
public:
    COptionCheck(DataFormat format, const std::string& name, std::string* error)
        : m_format(format), m_name(name), m_error(error) {}

    // False with "<name>: option <option> does not apply to <format>" when
    // `given` and the format is not among `formats`.
    bool Applies(bool given, const char* option, std::initializer_list<DataFormat> formats) {
        if (!given) return true;
        for (DataFormat f : formats)
            if (f == m_format) return true;
        *m_error = m_name + ": option " + option + " does not apply to " + Article(m_format);
        return false;
    }

    // A counter name (SPEC) or dataset path (HDF5) in `value`; `rule` says
    // what else the option may be for the message.
    bool Name(const COptionValue& value, const char* option, std::string* out) {
        if (!value.given()) return true;
        // Only non-empty text is a name; a number, a boolean or empty text fails with the option
        // as shown.
        if (value.kind == COptionValue::Kind::Text && !value.text.empty()) {
            *out = value.text;
            return true;
        }
        *m_error = std::string(option) + " must be " + NameRule() + ", got " + value.shown;
        return false;
    }

    const char* NameRule() const {
        return m_format == DataFormat::Spec ? "a counter name" : "a dataset path";
    }

    // Only SPEC and HDF5 take counter or dataset names for x, y, monitor, sigma and time.
    bool Named() const { return m_format == DataFormat::Spec || m_format == DataFormat::Hdf5; }

private:
    DataFormat m_format;
    const std::string& m_name;
    std::string* m_error;
};

bool ResolveOptions(DataFormat format, const CDataOptions& o, const std::string& name,
                    CReaderChoices* reader, CScanChoices* scan, std::string* error) {
    using F = DataFormat;
    COptionCheck check(format, name, error);
    // Every given option is first checked against the format, so y with a text file fails as not
    // applying before its value is examined. x_unit counts as given when not Unknown, and scan
    // when not 0.
    if (!check.Applies(o.columnsGiven, "columns", {F::Text}) ||
        !check.Applies(o.x.given(), "x", {F::Text, F::Spec, F::Hdf5}) ||
        !check.Applies(o.y.given(), "y", {F::Spec, F::Hdf5}) ||
        !check.Applies(o.monitor.given(), "monitor", {F::Spec, F::Hdf5}) ||
        !check.Applies(o.xUnit != AxisKind::Unknown, "x_unit", {F::Text, F::Spec, F::Hdf5}) ||
        !check.Applies(o.scan != 0, "scan", {F::Xrdml, F::Ras, F::Spec}))
        return false;

    reader->columns = o.columns;
    reader->scan = o.scan;
    reader->spec.scan = o.scan;
    scan->xUnit = o.xUnit;
    // A positive energy overrides the wavelength option through lambda = hc / E, so doubling the
    // energy halves the wavelength.
    scan->wavelength = o.energy > 0.0 ? constants::kHcEvAngstrom / o.energy : o.wavelength;
    scan->lightK0 = o.lightK0;
    scan->rangeGiven = o.rangeGiven;
    scan->xMin = o.xMin;
    scan->xMax = o.xMax;
    scan->exclude = o.exclude;

    // x: what a text column holds (the older spelling), or a name.
    if (format == F::Text && o.x.given()) {
        // For text files x says what the column holds, and it cannot be combined with x_unit.
        if (o.x.kind != COptionValue::Kind::Text || !ParseXQuantity(o.x.text, &scan->quantity)) {
            *error = "x must be \"qz\", \"theta\", \"2theta\" or \"energy\", got " + o.x.shown;
            return false;
        }
        if (o.xUnit != AxisKind::Unknown) {
            *error = "x and x_unit both say what the x column holds: give x_unit alone";
            return false;
        }
        scan->quantityGiven = true;
    }
    // These point into the SPEC choice for SPEC and into the HDF5 choice otherwise. Each write
    // through them is guarded by Named(), so other formats never write here.
    std::string* x = format == F::Spec ? &reader->spec.x : &reader->hdf5.x;
    std::string* y = format == F::Spec ? &reader->spec.y : &reader->hdf5.y;
    std::string* monitor = format == F::Spec ? &reader->spec.monitor : &reader->hdf5.monitor;
    std::string* sigma = format == F::Spec ? &reader->spec.sigma : &reader->hdf5.sigma;
    std::string* time = format == F::Spec ? &reader->spec.time : &reader->hdf5.time;
    if (check.Named() && (!check.Name(o.x, "x", x) || !check.Name(o.y, "y", y) ||
                          !check.Name(o.monitor, "monitor", monitor)))
        return false;

    // sigma: "poisson", or a name.
    if (o.sigma.given()) {
        // "poisson" is tested first, so it can never be taken as a name.
        if (o.sigma.kind == COptionValue::Kind::Text && o.sigma.text == "poisson") {
            scan->sigma = SigmaSource::Poisson;
        } else if (check.Named() && o.sigma.kind == COptionValue::Kind::Text &&
                   !o.sigma.text.empty()) {
            *sigma = o.sigma.text;
        } else {
            *error = std::string("sigma must be \"poisson\"") +
                     (check.Named() ? std::string(" or ") + check.NameRule() : "") + ", got " +
                     o.sigma.shown;
            return false;
        }
    }

    // time: a number of seconds, true, false, or a name.
    if (o.time.given()) {
        // A number must be positive and finite; 0, a negative number or infinity falls to the
        // error. true takes times from the file and false uses none.
        if (o.time.kind == COptionValue::Kind::Number && o.time.number > 0.0 &&
            std::isfinite(o.time.number)) {
            scan->time = TimeSource::Fixed;
            scan->fixedTime = o.time.number;
        } else if (o.time.kind == COptionValue::Kind::Boolean) {
            scan->time = o.time.flag ? TimeSource::File : TimeSource::None;
        } else if (check.Named() && o.time.kind == COptionValue::Kind::Text &&
                   !o.time.text.empty()) {
            *time = o.time.text;
        } else {
            *error = std::string("time must be a counting time > 0 s, true or false") +
                     (check.Named() ? std::string(" or ") + check.NameRule() : "") + ", got " +
                     o.time.shown;
            return false;
        }
    }
    return true;
}

bool ReadRaw(DataFormat format, const char* data, std::size_t size, const std::string& name,
             const CReaderChoices& choices, CRawScan* raw, std::string* error) {
    switch (format) {
    // ParseData resolves Auto before calling, so here Auto is simply read as text.
    case DataFormat::Auto:
    case DataFormat::Text:
        return ParseDataText(data, size, name, choices.columns, raw, error);
    case DataFormat::Xrdml:
        return ParseXrdml(data, size, name, choices.scan, raw, error);
    case DataFormat::Ras:
        return ParseRas(data, size, name, choices.scan, raw, error);
    case DataFormat::Spec:
        return ParseSpec(data, size, name, choices.spec, raw, error);
    case DataFormat::Hdf5:
        return ReadHdf5Image(data, size, name, choices.hdf5, raw, error);
    }
    return false;
}

// The first bytes of a file, for recognising HDF5 before the whole file is
// loaded (HDF5 files may be far larger than the text limit).
bool ReadHead(const std::string& path, std::string* head, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = path + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    // 2056 bytes hold the 8-byte HDF5 signature at the last tested offset (2048 + 8). A shorter
    // file just yields fewer bytes.
    char buffer[2056];
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose can change it, so the message reports the read's own error.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        *error = path + ": cannot read (" + std::strerror(readErrno) + ")";
        return false;
    }
    head->assign(buffer, got);
    return true;
}

} // namespace

bool ParseDataFormat(const std::string& name, DataFormat* format) {
    for (const auto& f : kFormats)
        if (name == f.name) {
            *format = f.format;
            return true;
        }
    return false;
}

DataFormat DetectDataFormat(const char* head, std::size_t size) {
    // HDF5 is tested first because its signature may sit behind text-like bytes. A UTF-8 byte
    // order mark is then skipped, and the first non-blank character decides: '<' means XRDML and
    // *RAS_ means RAS. Otherwise a #S scan line anywhere means SPEC, and anything else, including
    // blank input, is text.
    if (LooksLikeHdf5(head, size)) return DataFormat::Hdf5;
    std::string_view text(head, size);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return DataFormat::Text;
    if (text[first] == '<') return DataFormat::Xrdml;
    if (text.compare(first, 5, "*RAS_") == 0) return DataFormat::Ras;
    if (HasSpecScanLine(text)) return DataFormat::Spec;
    return DataFormat::Text;
}

bool ParseData(const char* data, std::size_t size, const std::string& name,
               const CDataOptions& options, CDataSet* out, std::string* error, DataFormat* format) {
    const DataFormat chosen =
        options.format == DataFormat::Auto ? DetectDataFormat(data, size) : options.format;
    // The chosen format is reported even if a later step fails.
    if (format != nullptr) *format = chosen;
    CReaderChoices readers;
    CScanChoices choices;
    CRawScan raw;
    return ResolveOptions(chosen, options, name, &readers, &choices, error) &&
           ReadRaw(chosen, data, size, name, readers, &raw, error) &&
           FinishScan(raw, choices, name, out, error);
}

bool ReadData(const std::string& path, const CDataOptions& options, CDataSet* out,
              std::string* error, DataFormat* format) {
    DataFormat chosen = options.format;
    // The head is also read for an explicit HDF5 format, so an unopenable file fails here with the
    // open error.
    if (chosen == DataFormat::Auto || chosen == DataFormat::Hdf5) {
        std::string head;
        if (!ReadHead(path, &head, error)) return false;
        if (chosen == DataFormat::Auto && LooksLikeHdf5(head.data(), head.size()))
            chosen = DataFormat::Hdf5;
    }
    // HDF5 is read by path rather than loaded whole, and messages use the path as the name.
    if (chosen == DataFormat::Hdf5) {
        if (format != nullptr) *format = chosen;
        CReaderChoices readers;
        CScanChoices choices;
        CRawScan raw;
        return ResolveOptions(chosen, options, path, &readers, &choices, error) &&
               ReadHdf5(path, readers.hdf5, &raw, error) &&
               FinishScan(raw, choices, path, out, error);
    }
    // Under Auto, ParseData detects the format again from the full text; it also fills format.
    std::string text;
    if (!LoadDataFile(path, &text, error)) return false;
    return ParseData(text.data(), text.size(), path, options, out, error, format);
}

} // namespace tessarin
