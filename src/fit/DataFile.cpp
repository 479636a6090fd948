/*
 * Parses text data tables into measured columns and converts angle columns to q_z. ParseDataText
 * skips a UTF-8 byte order mark, cuts the text at any of the three line ends and passes each line
 * to one CDataParser. The parser strips comments, splits fields and skips header lines until the
 * first data line. That line fixes the column numbers and the field count, and every later line is
 * checked against them and appended. ReadDataFile loads the whole file under the size limit before
 * parsing; ConvertToQz maps theta or 2theta values and their resolution to q_z.
 */
#include "fit/DataFile.h"

#include "base/Constants.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tessarin {

namespace {

// The count with its noun: Fields(1) is "1 field", Fields(3) is "3 fields".
std::string Fields(size_t n) {
    return std::to_string(n) + (n == 1 ? " field" : " fields");
}

// Line ends are not blanks here; lines are cut at them before splitting.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A field as it may be shown in a message: at most 24 characters, anything
// unprintable as '?'.
std::string Quote(std::string_view field) {
    // A 30-character field keeps its first 24 characters followed by "..."; bytes outside
    // printable ASCII, such as those of UTF-8 letters, become '?'.
    std::string text;
    for (size_t i = 0; i < field.size() && i < 24; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        text += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (field.size() > 24) text += "...";
    return "'" + text + "'";
}

// NotANumber lets the parser tell a header line from a data line; the other statuses only fault
// the field being read.
enum class NumberStatus { Ok, NotANumber, NotFinite, OutOfRange };

// A decimal number filling the whole field: optional sign, digits with an
// optional point, optional exponent.
NumberStatus ParseNumber(std::string_view field, double* value) {
    const char* begin = field.data();
    const char* end = begin + field.size();
    // from_chars does not accept a leading '+', so one is skipped here; a sign right after it, as
    // in "+-1", is refused because from_chars would accept the '-'.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) return NumberStatus::NotANumber;
    }
    // chars_format::general reads fixed and scientific notation but not hexadecimal; "nan" and
    // "inf" parse and are then caught by the isfinite test.
    const auto [ptr, ec] = std::from_chars(begin, end, *value, std::chars_format::general);
    // An empty field gives invalid_argument; ptr != end catches trailing text such as "1.5x".
    if (ec == std::errc::invalid_argument || ptr != end) return NumberStatus::NotANumber;
    // For example "1e999" is reported as out of range rather than read.
    if (ec == std::errc::result_out_of_range) return NumberStatus::OutOfRange;
    if (!std::isfinite(*value)) return NumberStatus::NotFinite;
    return NumberStatus::Ok;
}

// Splits one line (without its line end and comment) into fields; false with
// a reason for an empty field or too many fields.
bool SplitFields(std::string_view line, std::vector<std::string_view>* fields,
                 std::string* reason) {
    fields->clear();
    size_t pos = 0;
    const size_t n = line.size();
    // Skipping leading blanks keeps an indented line from giving an empty first field; a line of
    // only blanks yields no fields and is skipped by the caller.
    while (pos < n && IsBlank(line[pos]))
        ++pos;
    while (pos < n) {
        const size_t start = pos;
        // A field ends at a blank or a comma; the blanks after it are then consumed, so "1 , 2"
        // reads as two fields.
        while (pos < n && !IsBlank(line[pos]) && line[pos] != ',')
            ++pos;
        const std::string_view field = line.substr(start, pos - start);
        while (pos < n && IsBlank(line[pos]))
            ++pos;
        const bool comma = pos < n && line[pos] == ',';
        // Since blanks are already consumed, an empty field here comes only from a comma at the
        // start of the line or a comma right after another.
        if (field.empty()) {
            // A comma at the start of the line or right after another one.
            *reason = "empty field " + std::to_string(fields->size() + 1) +
                      " (two separating commas, or a comma at the start or end of the line)";
            return false;
        }
        // Checked before appending, so a line of exactly kMaxDataFields fields passes.
        if (static_cast<int>(fields->size()) >= limits::kMaxDataFields) {
            *reason = "more than " + std::to_string(limits::kMaxDataFields) + " fields";
            return false;
        }
        fields->push_back(field);
        if (comma) {
            ++pos;
            while (pos < n && IsBlank(line[pos]))
                ++pos;
            // A comma followed only by blanks up to the line end leaves an empty last field, as in
            // "1,2,".
            if (pos >= n) {
                *reason = "empty field " + std::to_string(fields->size() + 1) +
                          " (two separating commas, or a comma at the start or end of the line)";
                return false;
            }
        }
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number written with a decimal comma.  In a line of several words (parts
// separated by blanks or by ';', which separates nothing in this format), a
// comma between two digits can only be a decimal comma ("0,0100  9,50e-01",
// "0,01;0,95"), which would split one number into two fields; commas that
// separate fields have a blank after them or stand in a line of one word
// ("1,2,3").  Returns the 1-based number of the first word holding one and
// the word, or 0.
size_t DecimalCommaWord(std::string_view line, std::string_view* word) {
    // ';' separates words only in this check, so "0,01;0,95" counts as two words.
    auto separates = [](char c) { return IsBlank(c) || c == ';'; };
    size_t words = 0, found = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && separates(line[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && !separates(line[pos]))
            ++pos;
        // pos == start only when separators ran to the end of the line.
        if (pos == start) break;
        ++words;
        // Only interior characters are tested, so both neighbours of the comma exist; once found
        // is set, later words are counted but not searched.
        for (size_t i = start + 1; found == 0 && i + 1 < pos; ++i)
            if (line[i] == ',' && IsDigit(line[i - 1]) && IsDigit(line[i + 1])) {
                found = words;
                *word = line.substr(start, pos - start);
            }
    }
    // For "0,0100<TAB>9,50e-01" there are two words and 1 is returned; "1,2,3" is one word and
    // gives 0, since its commas separate fields.
    return words >= 2 ? found : 0;
}

// The column numbers once the first data line has `fields` fields; false with
// a reason when they do not fit it.
bool ResolveColumns(const CDataColumns& choice, int fields, CDataColumns* resolved,
                    std::string* reason) {
    *resolved = choice;
    // Letting either optional column default caps a line at 4 fields.
    const bool automatic = choice.sigma == kAutoColumn || choice.resolution == kAutoColumn;
    if (fields < 2) {
        *reason = "1 field; a data line needs at least x and y";
        return false;
    }
    if (automatic && fields > 4) {
        *reason = std::to_string(fields) +
                  " fields; without a column choice a data line has 2 to 4 fields "
                  "(x, y, sigma, resolution)";
        return false;
    }
    // With 3 fields sigma becomes column 3 and resolution 0 (none); with 2 fields both become 0.
    if (resolved->sigma == kAutoColumn) resolved->sigma = fields >= 3 ? 3 : 0;
    if (resolved->resolution == kAutoColumn) resolved->resolution = fields >= 4 ? 4 : 0;
    const struct {
        const char* name;
        int column;
    } chosen[] = {{"x", resolved->x},
                  {"y", resolved->y},
                  {"sigma", resolved->sigma},
                  {"resolution", resolved->resolution}};
    // A column of 0 (none) never exceeds fields; x and y are at least 1 by ValidChoice.
    for (const auto& c : chosen)
        if (c.column > fields) {
            *reason = "column " + std::to_string(c.column) + " is chosen for " + c.name +
                      ", but the line has " + Fields(fields);
            return false;
        }
    return true;
}

bool ValidChoice(const CDataColumns& c) {
    auto inRange = [](int column, bool optional) {
        // Apart from the optional 0 or kAutoColumn, a column must be 1 to kMaxDataFields, so
        // fields[column - 1] can be indexed once the field count is checked.
        if (optional && (column == kAutoColumn || column == 0)) return true;
        return column >= 1 && column <= limits::kMaxDataFields;
    };
    return inRange(c.x, false) && inRange(c.y, false) && inRange(c.sigma, true) &&
           inRange(c.resolution, true);
}

class CDataParser {
public:
    CDataParser(const std::string& name, const CDataColumns& choice, CMeasuredData* out,
                std::string* error)
        : m_name(name), m_choice(choice), m_out(out), m_error(error) {}

    // One line without its line end; false after a fault.
    bool Line(std::string_view line, int number) {
        // A '#' anywhere cuts the line, even in the middle of a field.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        std::string reason;
        if (!SplitFields(line, &m_fields, &reason)) return Fail(number, reason);
        if (m_fields.empty()) return true;
        // Before any data line, a line whose x field is missing or not a number is a header and is
        // skipped; a non-finite or out-of-range x still counts as data and faults later in Read.
        if (m_firstDataLine == 0) {
            double value;
            if (static_cast<int>(m_fields.size()) < m_choice.x ||
                ParseNumber(m_fields[m_choice.x - 1], &value) == NumberStatus::NotANumber)
                return true; // a header line
        }
        std::string_view word;
        // The decimal-comma check applies only to data lines, and to the line with its comment
        // removed.
        if (const size_t w = DecimalCommaWord(line, &word)) {
            std::string fix;
            // A correction is suggested only when the word has exactly one comma: "9,50e-01"
            // suggests '9.50e-01'.
            if (std::count(word.begin(), word.end(), ',') == 1) {
                fix = std::string(word);
                fix[fix.find(',')] = '.';
                fix = " (" + Quote(fix) + ")";
            }
            return Fail(number, "field " + std::to_string(w) + " " + Quote(word) +
                                    " holds a decimal comma, which is not read: write numbers "
                                    "with a decimal point" +
                                    fix);
        }
        // The first data line fixes the resolved columns and the field count for every later line.
        if (m_firstDataLine == 0) {
            if (!ResolveColumns(m_choice, static_cast<int>(m_fields.size()), &m_columns, &reason))
                return Fail(number, reason);
            m_firstDataLine = number;
            m_out->fields = static_cast<int>(m_fields.size());
        }
        if (static_cast<int>(m_fields.size()) != m_out->fields)
            return Fail(number, Fields(m_fields.size()) + ", but the first data line (line " +
                                    std::to_string(m_firstDataLine) + ") has " +
                                    std::to_string(m_out->fields));
        // Checked before appending, so at most kMaxDataRows rows are kept; the message names the
        // file, not a line.
        if (static_cast<int>(m_out->y.size()) >= limits::kMaxDataRows) {
            *m_error =
                m_name + ": more than " + std::to_string(limits::kMaxDataRows) + " data lines";
            return false;
        }
        double x, y, sigma = 0.0, resolution = 0.0;
        // Read writes the message itself, so a false result is just passed on.
        if (!Read(m_columns.x, number, &x) || !Read(m_columns.y, number, &y)) return false;
        if (m_columns.sigma > 0) {
            if (!Read(m_columns.sigma, number, &sigma)) return false;
            // Zero is refused as well as negative values, since sigma is a standard error.
            if (!(sigma > 0.0))
                return Fail(number, "sigma " + Quote(m_fields[m_columns.sigma - 1]) + " (field " +
                                        std::to_string(m_columns.sigma) + ") is not positive");
            m_out->sigma.push_back(sigma);
        }
        if (m_columns.resolution > 0) {
            if (!Read(m_columns.resolution, number, &resolution)) return false;
            if (resolution < 0.0)
                return Fail(number, "resolution " + Quote(m_fields[m_columns.resolution - 1]) +
                                        " (field " + std::to_string(m_columns.resolution) +
                                        ") is negative");
            m_out->resolution.push_back(resolution);
        }
        // x, y and the line number are appended only after every check, so these three vectors
        // stay the same length; sigma and resolution grow only when their column is read.
        m_out->x.push_back(x);
        m_out->y.push_back(y);
        m_out->lines.push_back(number);
        return true;
    }

    bool Finish() {
        // A file holding only headers, comments or blank lines has no rows and fails as a whole.
        if (m_out->y.empty()) {
            *m_error = m_name + ": no data lines";
            return false;
        }
        return true;
    }

private:
    // Builds the "<name>:<line>: <reason>" message and returns false so callers can return it
    // directly.
    bool Fail(int line, const std::string& reason) {
        *m_error = m_name + ":" + std::to_string(line) + ": " + reason;
        return false;
    }

    bool Read(int column, int line, double* value) {
        const std::string_view field = m_fields[column - 1];
        const char* problem = nullptr;
        switch (ParseNumber(field, value)) {
        case NumberStatus::Ok:
            return true;
        case NumberStatus::NotANumber:
            problem = "is not a number";
            break;
        case NumberStatus::NotFinite:
            problem = "is not a finite number";
            break;
        case NumberStatus::OutOfRange:
            problem = "is out of the range of numbers";
            break;
        }
        return Fail(line, "field " + std::to_string(column) + " " + Quote(field) + " " + problem);
    }

    // These references bind to ParseDataText's arguments, so the parser must not outlive that
    // call.
    const std::string& m_name;
    const CDataColumns& m_choice;
    CMeasuredData* m_out;
    std::string* m_error;
    CDataColumns m_columns;
    // 0 until the first data line is seen, then its line number; while it is 0, header lines are
    // allowed.
    int m_firstDataLine = 0;
    // Views into the current line, valid only while the text given to ParseDataText lives.
    std::vector<std::string_view> m_fields;
};

} // namespace

bool ParseDataText(const char* text, std::size_t size, const std::string& name,
                   const CDataColumns& columns, CMeasuredData* out, std::string* error) {
    *out = CMeasuredData();
    if (!ValidChoice(columns)) {
        *error = name + ": invalid column choice";
        return false;
    }
    if (size > limits::kMaxDataFileBytes) {
        *error = name + ": larger than " + std::to_string(limits::kMaxDataFileBytes >> 20) + " MiB";
        return false;
    }
    std::string_view rest(text, size);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    CDataParser parser(name, columns, out, error);
    int number = 0;
    while (!rest.empty()) {
        ++number;
        // A line ends at the first carriage return or line feed; a carriage return followed by a
        // line feed counts as one line end, so line numbers match those of an editor.
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        if (!parser.Line(line, number)) return false;
        // A last line without a line end ends the loop; a final line end empties rest, so no extra
        // line is counted.
        if (end == std::string_view::npos) break;
        const size_t next = (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')
                                ? end + 2
                                : end + 1;
        rest.remove_prefix(next);
    }
    return parser.Finish();
}

bool ReadDataFile(const std::string& path, const CDataColumns& columns, CMeasuredData* out,
                  std::string* error) {
    // Binary mode keeps carriage returns, so ParseDataText sees the line ends as written.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = path + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    std::string text;
    char buffer[65536];
    bool tooLarge = false;
    // Reading stops as soon as the text exceeds the limit, so a larger file is never loaded whole;
    // a short read means end of file or an error, told apart by ferror.
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, got);
        if (text.size() > limits::kMaxDataFileBytes) {
            tooLarge = true;
            break;
        }
        if (got < sizeof buffer) break;
    }
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may change it.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        *error = path + ": cannot read (" + std::strerror(readErrno) + ")";
        return false;
    }
    if (tooLarge) {
        *error = path + ": larger than " + std::to_string(limits::kMaxDataFileBytes >> 20) + " MiB";
        return false;
    }
    return ParseDataText(text.data(), text.size(), path, columns, out, error);
}

bool ParseXQuantity(const std::string& name, XQuantity* quantity) {
    // Names must match exactly, case included.
    static const struct {
        const char* name;
        XQuantity quantity;
    } names[] = {{"qz", XQuantity::Qz},
                 {"theta", XQuantity::Theta},
                 {"2theta", XQuantity::TwoTheta},
                 {"energy", XQuantity::Energy}};
    for (const auto& n : names)
        if (name == n.name) {
            *quantity = n.quantity;
            return true;
        }
    return false;
}

bool ConvertToQz(const CMeasuredData& data, XQuantity quantity, double k0, const std::string& name,
                 std::vector<double>* qz, std::vector<double>* qzResolution, std::string* error) {
    qz->clear();
    qzResolution->clear();
    if (quantity == XQuantity::Energy) {
        *error = name + ": an energy scan has no q_z";
        return false;
    }
    // For Qz the values are copied, and the resolution too, even when it is empty.
    if (quantity == XQuantity::Qz) {
        *qz = data.x;
        *qzResolution = data.resolution;
        return true;
    }
    // theta = factor * x; the range of x is +-90 / factor degrees.
    const double factor = quantity == XQuantity::Theta ? 1.0 : 0.5;
    const char* label = quantity == XQuantity::Theta ? "theta" : "2theta";
    const double limit = 90.0 / factor;
    for (size_t i = 0; i < data.x.size(); ++i) {
        // For 2theta, x = 200 exceeds the limit of 180 and fails with that row's line in the file.
        if (!(std::fabs(data.x[i]) <= limit)) {
            char reason[128];
            std::snprintf(reason, sizeof reason, "%s %g is outside -%g ... %g degrees", label,
                          data.x[i], limit, limit);
            *error = name + ":" + std::to_string(data.lines[i]) + ": " + reason;
            return false;
        }
        const double theta = factor * data.x[i] * constants::kDegToRad;
        // For theta = 30 degrees this gives q_z = 2 k0 sin 30 degrees = k0.
        qz->push_back(2.0 * k0 * std::sin(theta));
        // The width is scaled by the slope 2 k0 cos(theta) factor with the angle in radians: for
        // 2theta at x = 60 and k0 = 1, a width of 0.1 degree becomes 2 * 0.866 * 0.5 * 0.1 * pi /
        // 180, about 0.0015.
        if (!data.resolution.empty())
            qzResolution->push_back(2.0 * k0 * std::cos(theta) * factor * data.resolution[i] *
                                    constants::kDegToRad);
    }
    return true;
}

} // namespace tessarin
