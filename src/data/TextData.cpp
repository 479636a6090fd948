/*
 * Reads a plain-text table into a CRawScan, one line at a time. ParseDataText first checks the
 * column choice and the text size. It then gives each line from a CLineWalker to a CDataParser,
 * which cuts off comments, skips comment and header lines, and refuses decimal commas. The first
 * data line fixes the columns and the field count, and each data line appends the values of the
 * chosen columns to the output vectors. The parser keeps the first data line, the field count and
 * the resolved columns from one call to the next, so lines must arrive in order; Finish refuses a
 * text without data lines.
 */
#include "data/TextData.h"

#include "data/TextInput.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tessarin {

namespace {

// Wording for messages: Fields(1) gives "1 field", Fields(3) gives "3 fields".
std::string Fields(size_t n) {
    return std::to_string(n) + (n == 1 ? " field" : " fields");
}

// Splits one line (without its line end and comment) into fields; false with
// a reason for an empty field or too many fields.
bool SplitFields(std::string_view line, std::vector<std::string_view>* fields,
                 std::string* reason) {
    // Leading blanks are skipped first, so an indented line does not begin with an empty field.
    fields->clear();
    size_t pos = 0;
    const size_t n = line.size();
    while (pos < n && IsBlank(line[pos]))
        ++pos;
    // Each pass takes one field that ends at a blank or a comma, then skips blanks and at most one
    // comma, so "1 , 2", "1,2" and "1 2" all give two fields; a line of blanks leaves `fields`
    // empty and still returns true.
    while (pos < n) {
        const size_t start = pos;
        while (pos < n && !IsBlank(line[pos]) && line[pos] != ',')
            ++pos;
        const std::string_view field = line.substr(start, pos - start);
        while (pos < n && IsBlank(line[pos]))
            ++pos;
        const bool comma = pos < n && line[pos] == ',';
        // A field can only be empty when pos stands on a comma straight away, as in ",2" or
        // "1,,2".
        if (field.empty()) {
            // A comma at the start of the line or right after another one.
            *reason = "empty field " + std::to_string(fields->size() + 1) +
                      " (two separating commas, or a comma at the start or end of the line)";
            return false;
        }
        // The check comes before the push, so `fields` never holds more than kMaxDataFields views.
        if (static_cast<int>(fields->size()) >= limits::kMaxDataFields) {
            *reason = "more than " + std::to_string(limits::kMaxDataFields) + " fields";
            return false;
        }
        fields->push_back(field);
        if (comma) {
            ++pos;
            while (pos < n && IsBlank(line[pos]))
                ++pos;
            // A comma followed only by blanks, as in "1,2,", is a trailing empty field, reported
            // as field 3 in that example.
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
    // ';' separates words only here, for finding decimal commas; SplitFields does not treat it as
    // a separator.
    auto separates = [](char c) { return IsBlank(c) || c == ';'; };
    size_t words = 0, found = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && separates(line[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && !separates(line[pos]))
            ++pos;
        // An empty word only occurs at the end, after trailing separators.
        if (pos == start) break;
        ++words;
        // i runs from start+1 to pos-2, so both neighbours of the comma lie inside the word; found
        // == 0 keeps the first word found.
        for (size_t i = start + 1; found == 0 && i + 1 < pos; ++i)
            if (line[i] == ',' && IsDigit(line[i - 1]) && IsDigit(line[i + 1])) {
                found = words;
                *word = line.substr(start, pos - start);
            }
    }
    // A line of one word such as "1,2,3" gives 0, because its commas separate fields; "0,0100
    // 9,50e-01" gives 1 with the word "0,0100".
    return words >= 2 ? found : 0;
}

// The column numbers once the first data line has `fields` fields; false with
// a reason when they do not fit it.
bool ResolveColumns(const CDataColumns& choice, int fields, CDataColumns* resolved,
                    std::string* reason) {
    *resolved = choice;
    // If either of the two is automatic, lines of more than 4 fields are refused, even when the
    // other one is set to a column.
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
    // With the defaults and 3 fields, sigma becomes column 3 and resolution 0 (not read).
    if (resolved->sigma == kAutoColumn) resolved->sigma = fields >= 3 ? 3 : 0;
    if (resolved->resolution == kAutoColumn) resolved->resolution = fields >= 4 ? 4 : 0;
    const struct {
        const char* name;
        int column;
    } chosen[] = {{"x", resolved->x},
                  {"y", resolved->y},
                  {"sigma", resolved->sigma},
                  {"resolution", resolved->resolution},
                  {"monitor", resolved->monitor},
                  {"time", resolved->time}};
    // Only the first data line is checked here; Line requires every later line to have the same
    // field count, so the columns fit all lines. Columns of 0 never fail.
    for (const auto& c : chosen)
        if (c.column > fields) {
            *reason = "column " + std::to_string(c.column) + " is chosen for " + c.name +
                      ", but the line has " + Fields(fields);
            return false;
        }
    return true;
}

// x and y must be in 1..kMaxDataFields; optional columns may also be 0, and only sigma and
// resolution may be kAutoColumn.
bool ValidChoice(const CDataColumns& c) {
    auto inRange = [](int column, bool optional) {
        if (optional && (column == kAutoColumn || column == 0)) return true;
        return column >= 1 && column <= limits::kMaxDataFields;
    };
    return inRange(c.x, false) && inRange(c.y, false) && inRange(c.sigma, true) &&
           inRange(c.resolution, true) && inRange(c.monitor, true) && c.monitor != kAutoColumn &&
           inRange(c.time, true) && c.time != kAutoColumn;
}

// m_name and m_choice are references, so the parser must not outlive the arguments it was built
// from.
class CDataParser {
public:
    CDataParser(const std::string& name, const CDataColumns& choice, CRawScan* out,
                std::string* error)
        : m_name(name), m_choice(choice), m_out(out), m_error(error) {}

    // One line without its line end; false after a fault.
    bool Line(std::string_view line, int number) {
        // A '#' anywhere cuts off the rest of the line, even in the middle of a field.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const size_t first = line.find_first_not_of(" \t\v\f");
        if (first != std::string_view::npos &&
            (line[first] == ';' || line[first] == '!' || line[first] == '%'))
            return true; // a comment line
        std::string reason;
        // Splitting runs before the header test, so an empty field is an error even in a header
        // line.
        if (!SplitFields(line, &m_fields, &reason)) return Fail(number, reason);
        // Blank lines and lines that held only a comment.
        if (m_fields.empty()) return true;
        // Header lines are only recognised before the first data line. Only NotANumber counts: "q
        // R dR" is skipped, but "inf 2" becomes the first data line and then fails when field 1 is
        // read.
        if (m_firstDataLine == 0) {
            double value;
            if (static_cast<int>(m_fields.size()) < m_choice.x ||
                ParseNumber(m_fields[m_choice.x - 1], &value) == NumberStatus::NotANumber)
                return true; // a header line
        }
        std::string_view word;
        if (const size_t w = DecimalCommaWord(line, &word)) {
            std::string fix;
            // A correction is suggested only for a word with one comma: "9,50e-01" gets
            // "('9.50e-01')", but "1,234,5" gets none.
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
        if (m_firstDataLine == 0) {
            // The columns are resolved once, from the field count of the first data line.
            if (!ResolveColumns(m_choice, static_cast<int>(m_fields.size()), &m_columns, &reason))
                return Fail(number, reason);
            m_firstDataLine = number;
            m_fieldCount = static_cast<int>(m_fields.size());
        }
        // For the first data line this holds trivially; every later line must match it.
        if (static_cast<int>(m_fields.size()) != m_fieldCount)
            return Fail(number, Fields(m_fields.size()) + ", but the first data line (line " +
                                    std::to_string(m_firstDataLine) + ") has " +
                                    std::to_string(m_fieldCount));
        // The size of y counts the rows; it is checked before anything is appended, so at most
        // kMaxDataRows rows are kept.
        if (static_cast<int>(m_out->y.size()) >= limits::kMaxDataRows) {
            *m_error =
                m_name + ": more than " + std::to_string(limits::kMaxDataRows) + " data lines";
            return false;
        }
        double x, y, sigma = 0.0, resolution = 0.0;
        if (!Read(m_columns.x, number, &x) || !Read(m_columns.y, number, &y)) return false;
        if (m_columns.sigma > 0) {
            if (!Read(m_columns.sigma, number, &sigma)) return false;
            // Written as !(sigma > 0.0), so zero and negative values are refused.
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
        if (!ReadPositive(m_columns.monitor, "monitor", number, &m_out->monitor) ||
            !ReadPositive(m_columns.time, "time", number, &m_out->time))
            return false;
        // x, y and lines are appended only after every optional column has been read, so a line
        // that fails adds no x or y.
        m_out->x.push_back(x);
        m_out->y.push_back(y);
        m_out->lines.push_back(number);
        return true;
    }

    // Must be called after the last line; an empty text, or one holding only comments and headers,
    // fails here.
    bool Finish() {
        if (m_out->y.empty()) {
            *m_error = m_name + ": no data lines";
            return false;
        }
        return true;
    }

private:
    bool Fail(int line, const std::string& reason) {
        *m_error = m_name + ":" + std::to_string(line) + ": " + reason;
        return false;
    }

    // The column is 1-based; ResolveColumns and the field-count check keep it within m_fields.
    bool Read(int column, int line, double* value) {
        const std::string_view field = m_fields[column - 1];
        const NumberStatus status = ParseNumber(field, value);
        if (status == NumberStatus::Ok) return true;
        return Fail(line, "field " + std::to_string(column) + " " + Quote(field) + " " +
                              NumberProblem(status));
    }

    // The value of an optional column that must be positive (a monitor, a
    // counting time), appended to `values`; nothing when column is 0.
    bool ReadPositive(int column, const char* what, int line, std::vector<double>* values) {
        // ValidChoice refuses kAutoColumn for monitor and time, so only 0 means "not read" here.
        if (column <= 0) return true;
        double value;
        if (!Read(column, line, &value)) return false;
        if (!(value > 0.0))
            return Fail(line, std::string(what) + " " + Quote(m_fields[column - 1]) + " (field " +
                                  std::to_string(column) + ") is not positive");
        values->push_back(value);
        return true;
    }

    const std::string& m_name;
    const CDataColumns& m_choice;
    CRawScan* m_out;
    std::string* m_error;
    // The choice with automatic sigma and resolution replaced, valid once m_firstDataLine is
    // non-zero.
    CDataColumns m_columns;
    // 0 while no data line has been seen; line numbers start at 1, so 0 is never a real line.
    int m_firstDataLine = 0;
    int m_fieldCount = 0; // fields per data line
    // Views into the current line, valid only during one call of Line; the vector is reused so
    // that its storage is kept.
    std::vector<std::string_view> m_fields;
};

} // namespace

bool ParseDataText(const char* text, std::size_t size, const std::string& name,
                   const CDataColumns& columns, CRawScan* out, std::string* error) {
    *out = CRawScan();
    // The choice is checked before anything is read.
    if (!ValidChoice(columns)) {
        *error = name + ": invalid column choice";
        return false;
    }
    // Texts over the limit are refused before any line is read.
    if (size > limits::kMaxDataFileBytes) {
        *error = SizeProblem(name, size);
        return false;
    }
    CDataParser parser(name, columns, out, error);
    CLineWalker lines(text, size);
    std::string_view line;
    int number = 0;
    // Parsing stops at the first line that fails; `error` has already been filled.
    while (lines.Next(&line, &number))
        if (!parser.Line(line, number)) return false;
    return parser.Finish();
}

} // namespace tessarin
