/*
 * Reads a SPEC text file in a single pass, keeping one record per #S line with its #L counter
 * names, its #T counting time and its data lines as one flat row-major array. After Parse has read
 * every line, Choose picks one scan and copies the counter columns the options name into a raw
 * scan. CSpecReader carries two pieces of state across lines: m_scans, where only the last scan
 * receives #L, #T and data lines, and m_continued, which skips the backslash-continued lines of an
 * @ (MCA) line. ParseSpec rejects a file that is too large before parsing, then calls Parse and
 * Choose in that order.
 */
#include "data/SpecData.h"

#include "base/Limits.h"
#include "data/TextInput.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace tessarin {

namespace {

struct CSpecScan {
    int number = 0;                  // the #S number
    int line = 0;                    // of its #S line
    int labelLine = 0;               // of its #L line; 0: none yet
    std::vector<std::string> labels; // counter names
    double countTime = 0.0;          // #T, s; 0: none
    std::vector<double> values;      // the data lines, one after the other
    std::vector<int> lines;          // the line of each data line
    bool dataEnded = false;          // a blank line after data
};

// "#L" names: separated by two or more blanks; when there are no double
// blanks, by single ones.
std::vector<std::string> SplitLabels(std::string_view text) {
    std::vector<std::string> labels;
    // Worked example: "two theta  Detector  Monitor" contains a double blank, so it gives "two
    // theta", "Detector" and "Monitor". "Two_Theta H K" contains none, so it splits at every
    // blank.
    const bool doubled = text.find("  ") != std::string_view::npos;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size()) {
            // In doubled mode a word ends at a tab, at a blank followed by another blank, or at a
            // trailing blank. A single space inside a name is kept.
            if (IsBlank(text[end]) &&
                (!doubled || end + 1 >= text.size() || IsBlank(text[end + 1]) || text[end] == '\t'))
                break;
            ++end;
        }
        labels.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return labels;
}

class CSpecReader {
public:
    CSpecReader(const std::string& name, std::string* error) : m_name(name), m_error(error) {}

    bool Parse(const char* text, std::size_t size) {
        CLineWalker walker(text, size);
        std::string_view line;
        int number = 0;
        while (walker.Next(&line, &number))
            if (!Line(line, number)) return false;
        if (m_scans.empty()) {
            *m_error = m_name + ": no scan (no #S line)";
            return false;
        }
        return true;
    }

    bool Choose(const CSpecChoice& choice, CRawScan* out) {
        const CSpecScan* scan = nullptr;
        // A scan of 0 means none was chosen. That is accepted only when the file holds exactly one
        // scan; otherwise the error lists up to ten #S numbers.
        if (choice.scan == 0) {
            if (m_scans.size() > 1) {
                std::string numbers;
                for (size_t i = 0; i < m_scans.size() && i < 10; ++i)
                    numbers += (i ? ", " : "") + std::to_string(m_scans[i].number);
                if (m_scans.size() > 10) numbers += ", ...";
                *m_error = m_name + ": holds " + std::to_string(m_scans.size()) + " scans (#S " +
                           numbers + "); choose one with scan = n";
                return false;
            }
            scan = &m_scans[0];
        } else {
            for (const CSpecScan& s : m_scans)
                if (s.number == choice.scan) {
                    // When the chosen number occurs twice the scan is ambiguous, so it is an error
                    // rather than a silent choice of one of them.
                    if (scan != nullptr)
                        return Fail(s.line, "scan " + std::to_string(s.number) +
                                                " again (first on line " +
                                                std::to_string(scan->line) + ")");
                    scan = &s;
                }
            if (scan == nullptr) {
                *m_error = m_name + ": no scan #S " + std::to_string(choice.scan);
                return false;
            }
        }
        if (scan->lines.empty())
            return Fail(scan->line,
                        "scan " + std::to_string(scan->number) + " holds no data lines");
        *out = CRawScan();
        // Line only accepts data lines whose field count equals the number of labels. A scan with
        // data therefore has at least one label, and last is at least 0.
        const int last = static_cast<int>(scan->labels.size()) - 1;
        // By default x is the first counter and y the last one.
        int x = 0, y = last;
        if (!Counter(*scan, choice.x, &x) || !Counter(*scan, choice.y, &y)) return false;
        out->axisName = scan->labels[x];
        out->axis = AxisKind::Unknown;
        out->x = Column(*scan, x);
        out->y = Column(*scan, y);
        out->counts = true;
        out->lines = scan->lines;
        const struct {
            const std::string& name;
            std::vector<double>* values;
        } optional[] = {{choice.monitor, &out->monitor},
                        {choice.time, &out->time},
                        {choice.sigma, &out->sigma}};
        for (const auto& o : optional) {
            if (o.name.empty()) continue;
            int column;
            if (!Counter(*scan, o.name, &column)) return false;
            *o.values = Column(*scan, column);
        }
        // A time counter given in the options replaces the #T preset. The preset applies the same
        // value to every point.
        if (choice.time.empty() && scan->countTime > 0.0)
            out->time.assign(out->y.size(), scan->countTime);
        // Errors taken from a counter must be positive. The negated test also rejects NaN.
        for (size_t i = 0; i < out->sigma.size(); ++i)
            if (!(out->sigma[i] > 0.0))
                return Fail(out->lines[i], "sigma " + NumberText(out->sigma[i]) + " (counter '" +
                                               choice.sigma + "') is not positive");
        return true;
    }

private:
    bool Fail(int line, const std::string& reason) {
        *m_error = m_name + ":" + std::to_string(line) + ": " + reason;
        return false;
    }

    // The column of the counter `name` (unchanged when name is empty).
    bool Counter(const CSpecScan& scan, const std::string& name, int* column) {
        // An empty name leaves the default column in *column.
        if (name.empty()) return true;
        for (size_t i = 0; i < scan.labels.size(); ++i)
            if (scan.labels[i] == name) {
                *column = static_cast<int>(i);
                return true;
            }
        std::string names;
        for (size_t i = 0; i < scan.labels.size(); ++i)
            names += (i ? ", " : "") + Quote(scan.labels[i]);
        // The message points at the #L line and lists the scan's counters, so that the right name
        // can be chosen.
        return Fail(scan.labelLine, "scan " + std::to_string(scan.number) + " has no counter " +
                                        Quote(name) + " (its counters: " + names + ")");
    }

    static std::vector<double> Column(const CSpecScan& scan, int column) {
        std::vector<double> values;
        values.reserve(scan.lines.size());
        for (size_t row = 0; row < scan.lines.size(); ++row)
            values.push_back(scan.values[row * scan.labels.size() + column]);
        return values;
    }

    bool Line(std::string_view line, int number) {
        if (m_continued) { // an MCA line goes on
            // Continuation lines are skipped whole. The skipping goes on for as long as each of
            // them ends with a backslash.
            m_continued = !line.empty() && line.back() == '\\';
            return true;
        }
        SplitBlanks(line, &m_words);
        if (m_words.empty()) {
            // A blank line ends the data only once data has begun, so blank lines between #L and
            // the first row are allowed.
            if (!m_scans.empty() && !m_scans.back().lines.empty()) m_scans.back().dataEnded = true;
            return true;
        }
        // An @ line, such as MCA data, is skipped. If it ends with a backslash, the lines that
        // continue it are skipped too.
        if (m_words[0][0] == '@') {
            m_continued = line.back() == '\\';
            return true;
        }
        if (m_words[0][0] == '#') return ControlLine(line, number);
        if (m_scans.empty()) return Fail(number, "a data line before the first #S line");
        CSpecScan& scan = m_scans.back();
        if (scan.labelLine == 0)
            return Fail(number,
                        "a data line before the #L line of scan " + std::to_string(scan.number));
        if (scan.dataEnded)
            return Fail(number, "a data line after the blank line that ended the data of scan " +
                                    std::to_string(scan.number));
        // The field count is checked here, before any value is stored, to keep the flat array
        // aligned for Column.
        if (m_words.size() != scan.labels.size())
            return Fail(number, std::to_string(m_words.size()) +
                                    (m_words.size() == 1 ? " field" : " fields") +
                                    ", but #L (line " + std::to_string(scan.labelLine) +
                                    ") names " + std::to_string(scan.labels.size()) + " counters");
        // This check runs before the row is appended, so a scan holds at most kMaxDataRows rows.
        if (static_cast<int>(scan.lines.size()) >= limits::kMaxDataRows) {
            *m_error = m_name + ": more than " + std::to_string(limits::kMaxDataRows) +
                       " data lines in a scan";
            return false;
        }
        for (size_t i = 0; i < m_words.size(); ++i) {
            double value;
            const NumberStatus status = ParseNumber(m_words[i], &value);
            if (status != NumberStatus::Ok)
                return Fail(number, "field " + std::to_string(i + 1) + " " + Quote(m_words[i]) +
                                        " " + NumberProblem(status));
            scan.values.push_back(value);
        }
        scan.lines.push_back(number);
        return true;
    }

    bool ControlLine(std::string_view line, int number) {
        const std::string_view key = m_words[0];
        if (key == "#S") {
            double value = 0.0;
            // The scan number must be a whole number from 0 to 1e9, which keeps the int cast
            // within range.
            if (m_words.size() < 2 || ParseNumber(m_words[1], &value) != NumberStatus::Ok ||
                !(value >= 0 && value <= 1e9) || value != std::floor(value))
                return Fail(number, "#S without a scan number");
            m_scans.emplace_back();
            m_scans.back().number = static_cast<int>(value);
            m_scans.back().line = number;
            return true;
        }
        // Lines before the first #S form the file header and are ignored.
        if (m_scans.empty()) return true; // the file header
        CSpecScan& scan = m_scans.back();
        if (key == "#L") {
            if (scan.labelLine != 0)
                return Fail(number, "a second #L line in scan " + std::to_string(scan.number));
            // The label text starts right after "#L" in the original line, because SplitLabels
            // needs the blanks that SplitBlanks would lose.
            const size_t start = line.find("#L") + 2;
            scan.labels = SplitLabels(line.substr(start));
            scan.labelLine = number;
            if (static_cast<int>(scan.labels.size()) > limits::kMaxDataFields)
                return Fail(number,
                            "more than " + std::to_string(limits::kMaxDataFields) + " counters");
            return true;
        }
        if (key == "#T") {
            double value = 0.0;
            if (m_words.size() < 2 || ParseNumber(m_words[1], &value) != NumberStatus::Ok)
                return Fail(number, "#T without a counting time");
            // A negative preset means counting to a monitor count: no time.
            scan.countTime = value > 0.0 ? value : 0.0;
            return true;
        }
        return true; // #C comments, #P, #Q, #G, #N and the like
    }

    // m_name is a reference, so the name given to the constructor must outlive the reader;
    // ParseSpec keeps it alive for the whole call.
    const std::string& m_name;
    std::string* m_error;
    std::vector<CSpecScan> m_scans;
    std::vector<std::string_view> m_words;
    bool m_continued = false; // the last MCA line ended with a backslash
};

} // namespace

bool ParseSpec(const char* text, std::size_t size, const std::string& name,
               const CSpecChoice& choice, CRawScan* out, std::string* error) {
    // A non-empty message from SizeProblem means the size is refused, and nothing is parsed.
    const std::string tooLarge = SizeProblem(name, size);
    if (!tooLarge.empty()) {
        *error = tooLarge;
        return false;
    }
    CSpecReader reader(name, error);
    return reader.Parse(text, size) && reader.Choose(choice, out);
}

} // namespace tessarin
