/*
 * Reads Rigaku RAS text into a CRawScan using one reader object in two passes. Parse walks the
 * lines once through a three-state block machine (outside, header, data) and collects every scan's
 * header keywords and data columns into a CRasScan. Choose then picks one scan, moves its arrays
 * out, and derives the axis kind, wavelength, counting time and whether y holds counts from that
 * scan's keywords. Both passes report their first fault through the shared error string. ParseRas
 * calls Parse and then Choose, and only after the size check passes.
 */
#include "data/RasData.h"

#include "base/Limits.h"
#include "data/ScanValues.h"
#include "data/TextInput.h"

#include <cmath>
#include <map>
#include <string_view>
#include <vector>

namespace tessarin {

namespace {

// One scan as Parse collects it. DataLine grows x, y, attenuation and lines together, one entry
// per data line, so their sizes always match.
struct CRasScan {
    int line = 0;                            // of its *RAS_HEADER_START
    std::map<std::string, std::string> keys; // header values, quotes removed
    // Kept beside keys so a bad header number can be reported at its keyword's line. Both maps are
    // written together, so any key in keys also has a line here.
    std::map<std::string, int> keyLines;     // the line of each keyword
    std::vector<double> x, y, attenuation;
    std::vector<int> lines;
};

enum class Block { Outside, Header, Data };

// m_name is held by reference, so the caller's name must outlive the reader.
class CRasReader {
public:
    CRasReader(const std::string& name, std::string* error) : m_name(name), m_error(error) {}

    bool Parse(const char* text, std::size_t size) {
        CLineWalker walker(text, size);
        std::string_view line;
        int number = 0;
        while (walker.Next(&line, &number))
            if (!Line(line, number)) return false;
        // Ending in Header or Data means a block was never closed, and the message names the end
        // keyword that is missing.
        if (m_block != Block::Outside) {
            *m_error = m_name + ": ends inside a scan (no " +
                       (m_block == Block::Header ? "*RAS_HEADER_END" : "*RAS_INT_END") + ")";
            return false;
        }
        // Only *RAS_HEADER_START creates a scan, so a file of file-level keywords alone ends here.
        if (m_scans.empty()) {
            *m_error = m_name + ": no scan (no *RAS_HEADER_START line)";
            return false;
        }
        return true;
    }

    bool Choose(int scan, CRawScan* out) {
        const int count = static_cast<int>(m_scans.size());
        const std::string choice = ScanChoiceProblem(m_name, scan, count);
        if (!choice.empty()) {
            *m_error = choice;
            return false;
        }
        // Scan 0 is accepted only with one scan and takes index 0. Scan k from 1 takes index k-1,
        // so scan = 2 of 3 picks m_scans[1].
        CRasScan& s = m_scans[scan == 0 ? 0 : scan - 1];
        *out = CRawScan();
        if (s.y.empty()) return Fail(s.line, "the scan holds no data lines");
        // The arrays are moved out of the stored scan, so a second Choose of the same scan would
        // not find them.
        out->x = std::move(s.x);
        out->y = std::move(s.y);
        out->lines = std::move(s.lines);
        // Attenuation is passed on only when some factor differs from 1. An all-1 column is
        // dropped, since an empty vector means 1.
        bool anyFactor = false;
        for (double a : s.attenuation)
            anyFactor = anyFactor || a != 1.0;
        if (anyFactor) out->attenuation = std::move(s.attenuation);

        out->axisName = Key(s, "*MEAS_SCAN_AXIS_X");
        const std::string unitX = Key(s, "*MEAS_SCAN_UNIT_X");
        // Any name containing TwoTheta or 2Theta, such as TwoThetaOmega, is a 2theta axis. Such an
        // axis accepts only deg or no unit. Other axes become Angle only with unit deg (Omega in
        // deg) and Other otherwise.
        const bool twoTheta = out->axisName.find("TwoTheta") != std::string::npos ||
                              out->axisName.find("2Theta") != std::string::npos;
        if (twoTheta && !unitX.empty() && unitX != "deg")
            return Fail(s.line,
                        "*MEAS_SCAN_UNIT_X '" + unitX + "' for a 2theta axis, \"deg\" expected");
        out->axis =
            twoTheta ? AxisKind::TwoTheta : (unitX == "deg" ? AxisKind::Angle : AxisKind::Other);
        if (out->axisName.empty()) out->axisName = "x";

        // Time is derived before the y unit is read, because turning cps back into counts needs
        // it.
        if (!Wavelength(s, &out->wavelength) || !CountingTime(s, out->y.size(), &out->time))
            return false;
        const std::string unitY = Key(s, "*MEAS_SCAN_UNIT_Y");
        // An absent y unit means counts. For cps, y is converted only when a counting time was
        // derived; without one, y stays a rate and counts stays false. On overflow, bad indexes
        // the failing point for its file line.
        if (unitY.empty() || unitY == "counts") {
            out->counts = true;
        } else if (unitY == "cps") {
            size_t bad = 0;
            if (!out->time.empty() && !CountsFromRates(out, &bad))
                return Fail(out->lines[bad], "the intensity " + NumberText(out->y[bad]) +
                                                 " cps times the counting time leaves the range "
                                                 "of numbers");
        } else {
            return Fail(s.line,
                        "*MEAS_SCAN_UNIT_Y '" + unitY + "', \"counts\" or \"cps\" expected");
        }
        return true;
    }

private:
    // Always returns false, so callers can return Fail(...) directly.
    bool Fail(int line, const std::string& reason) {
        *m_error = m_name + ":" + std::to_string(line) + ": " + reason;
        return false;
    }

    // An absent keyword and an empty value both give "", so callers treat them alike.
    static std::string Key(const CRasScan& s, const char* key) {
        const auto found = s.keys.find(key);
        return found == s.keys.end() ? std::string() : found->second;
    }

    // A header value that must be a number.
    bool KeyNumber(const CRasScan& s, const char* key, double* value, bool* present) {
        // Absent or empty text is no error: it returns true with present false and value
        // untouched.
        const std::string text = Key(s, key);
        *present = !text.empty();
        if (!*present) return true;
        const NumberStatus status = ParseNumber(text, value);
        if (status != NumberStatus::Ok)
            return Fail(s.keyLines.at(key),
                        std::string(key) + " " + Quote(text) + " " + NumberProblem(status));
        return true;
    }

    bool Wavelength(const CRasScan& s, double* wavelength) {
        bool present;
        double value = 0.0;
        if (!KeyNumber(s, "*HW_XG_WAVE_LENGTH_ALPHA1", &value, &present)) return false;
        // Without the keyword the output wavelength stays 0, meaning the file gives none.
        if (!present) return true;
        const std::string unit = Key(s, "*HW_XG_WAVE_LENGTH_UNIT");
        // nm is scaled to Angstrom, so 0.15406 nm becomes 1.5406. An absent unit means Angstrom.
        if (unit == "nm")
            value *= 10.0;
        else if (!unit.empty() && unit != "Angstrom" && unit != "A")
            return Fail(s.line,
                        "*HW_XG_WAVE_LENGTH_UNIT '" + unit + "', \"Angstrom\" or \"nm\" expected");
        // The negated range test also rejects NaN. It runs after conversion, so 150 nm (1500
        // Angstrom) fails.
        if (!(value > 0.0 && value < 1e3))
            return Fail(s.keyLines.at("*HW_XG_WAVE_LENGTH_ALPHA1"),
                        "wavelength " + NumberText(value) + " is not between 0 and 1000 Angstrom");
        *wavelength = value;
        return true;
    }

    bool CountingTime(const CRasScan& s, size_t points, std::vector<double>* time) {
        bool hasSpeed, hasStep;
        double speed = 0.0, step = 0.0;
        if (!KeyNumber(s, "*MEAS_SCAN_SPEED", &speed, &hasSpeed) ||
            !KeyNumber(s, "*MEAS_SCAN_STEP", &step, &hasStep))
            return false;
        const std::string unit = Key(s, "*MEAS_SCAN_SPEED_UNIT");
        double t = 0.0;
        // For deg/min the time per point is 60 |step| / speed: step 0.02 at 4 deg/min gives 0.3 s.
        // A negative step gives the same time. For s or sec the speed value is itself the time.
        if (hasSpeed && hasStep && unit == "deg/min" && speed > 0.0)
            t = 60.0 * std::fabs(step) / speed;
        else if (hasSpeed && (unit == "s" || unit == "sec"))
            t = speed;
        // Any other unit, a missing keyword, or a zero, negative or infinite result leaves time
        // empty instead of failing.
        if (t > 0.0 && std::isfinite(t)) time->assign(points, t);
        return true;
    }

    bool Line(std::string_view line, int number) {
        // The word buffer is reused across lines. Its views point into the text being parsed.
        std::vector<std::string_view>& words = m_words;
        SplitBlanks(line, &words);
        if (words.empty()) return true;
        const std::string_view first = words[0];
        // Checked before the switch, so these wrappers fail inside a header or data block.
        if (first == "*RAS_DATA_START" || first == "*RAS_DATA_END") {
            if (m_block != Block::Outside)
                return Fail(number, std::string(first) + " inside a scan");
            return true;
        }
        switch (m_block) {
        case Block::Outside:
            if (first == "*RAS_HEADER_START") {
                m_scans.emplace_back();
                m_scans.back().line = number;
                m_block = Block::Header;
                return true;
            }
            if (first == "*RAS_INT_START") {
                // m_afterHeader ties each data block to the header just closed. A data block
                // before any header, or a second one after the same header, fails.
                if (!m_afterHeader)
                    return Fail(number, "*RAS_INT_START without a scan header before it");
                m_afterHeader = false;
                m_block = Block::Data;
                return true;
            }
            // Other star lines between scans are skipped; any other non-blank text outside a scan
            // fails.
            if (first[0] == '*') return true; // file-level keywords
            return Fail(number, "a line outside a scan: " + Quote(line));
        case Block::Header:
            if (first == "*RAS_HEADER_END") {
                m_block = Block::Outside;
                m_afterHeader = true;
                return true;
            }
            if (first[0] != '*')
                return Fail(number, "a header line that is no *KEYWORD: " + Quote(line));
            {
                // The value is the raw rest of the line after the keyword, so inner blanks
                // survive: *MEAS_SCAN_AXIS_X "Two Theta" stores Two Theta. It is trimmed, one
                // enclosing quote pair is dropped, and a repeated keyword keeps its last value and
                // line.
                const size_t start = line.find(first) + first.size();
                std::string_view value = line.substr(start);
                while (!value.empty() && IsBlank(value.front()))
                    value.remove_prefix(1);
                while (!value.empty() && IsBlank(value.back()))
                    value.remove_suffix(1);
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                m_scans.back().keys[std::string(first)] = std::string(value);
                m_scans.back().keyLines[std::string(first)] = number;
            }
            return true;
        case Block::Data:
            if (first == "*RAS_INT_END") {
                m_block = Block::Outside;
                return true;
            }
            return DataLine(words, line, number);
        }
        return true;
    }

    bool DataLine(const std::vector<std::string_view>& words, std::string_view line, int number) {
        if (words.size() < 2 || words.size() > 3)
            return Fail(number, std::to_string(words.size()) +
                                    (words.size() == 1 ? " field" : " fields") +
                                    "; a data line holds the position, the intensity and "
                                    "optionally an attenuation factor: " +
                                    Quote(line));
        CRasScan& s = m_scans.back();
        // Checked before the line is parsed, so a scan fails at its first row beyond
        // limits::kMaxDataRows. This message has no line number.
        if (static_cast<int>(s.y.size()) >= limits::kMaxDataRows) {
            *m_error = m_name + ": more than " + std::to_string(limits::kMaxDataRows) +
                       " data lines in a scan";
            return false;
        }
        // The third slot starts at 1.0, so a two-field line gets attenuation 1.
        double values[3] = {0.0, 0.0, 1.0};
        for (size_t i = 0; i < words.size(); ++i) {
            const NumberStatus status = ParseNumber(words[i], &values[i]);
            if (status != NumberStatus::Ok)
                return Fail(number, "field " + std::to_string(i + 1) + " " + Quote(words[i]) + " " +
                                        NumberProblem(status));
        }
        s.x.push_back(values[0]);
        s.y.push_back(values[1]);
        s.attenuation.push_back(values[2]);
        s.lines.push_back(number);
        return true;
    }

private:
    const std::string& m_name;
    std::string* m_error;
    Block m_block = Block::Outside;
    bool m_afterHeader = false; // a header has ended and its data block not begun
    std::vector<CRasScan> m_scans;
    std::vector<std::string_view> m_words;
};

} // namespace

bool ParseRas(const char* text, std::size_t size, const std::string& name, int scan, CRawScan* out,
              std::string* error) {
    // Oversized input is refused before any line is walked.
    const std::string tooLarge = SizeProblem(name, size);
    if (!tooLarge.empty()) {
        *error = tooLarge;
        return false;
    }
    CRasReader reader(name, error);
    return reader.Parse(text, size) && reader.Choose(scan, out);
}

} // namespace tessarin
