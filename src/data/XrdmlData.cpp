/*
 * Reads an XRDML file, which is XML parsed with pugixml, into a CRawScan. ParseXrdml checks the
 * size and hands the text to CXrdmlReader::Read. Read parses the document, checks the root, and
 * collects the <scan> elements of all <xrdMeasurement> elements in document order. It picks one
 * scan by its 1-based number, then reads the wavelength of that scan's measurement and the scan's
 * data points. Elements are matched by local name, so a namespace prefix is ignored; failures name
 * the line of the node, counted from the parser's byte offset.
 */
#include "data/XrdmlData.h"

#include "base/Limits.h"
#include "data/ScanValues.h"
#include "data/TextInput.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace tessarin {

namespace {

// The element name without a namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
    // "xrd:scan" gives "scan"; a name without a colon is returned whole.
    std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first matching element child, or an empty node, which tests false, when there is
// none.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && LocalName(child) == name) return child;
    return pugi::xml_node();
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && LocalName(child) == name) found.push_back(child);
    return found;
}

class CXrdmlReader {
public:
    CXrdmlReader(const char* text, std::size_t size, const std::string& name, std::string* error)
        : m_text(text), m_size(size), m_name(name), m_error(error) {}

    bool Read(int scan, CRawScan* out) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed =
            document.load_buffer(m_text, m_size, pugi::parse_default, pugi::encoding_auto);
        if (!parsed) {
            *m_error = m_name + ":" + std::to_string(LineAt(parsed.offset)) +
                       ": not well-formed XML (" + parsed.description() + ")";
            return false;
        }
        const pugi::xml_node root = document.document_element();
        if (LocalName(root) != "xrdMeasurements")
            return Fail(root, "the root element is not <xrdMeasurements> (not an XRDML file)");

        // The two vectors run in parallel: measurements[i] is the parent of scans[i].
        std::vector<pugi::xml_node> scans, measurements;
        for (pugi::xml_node measurement : Children(root, "xrdMeasurement"))
            for (pugi::xml_node s : Children(measurement, "scan")) {
                scans.push_back(s);
                measurements.push_back(measurement);
            }
        const int count = static_cast<int>(scans.size());
        if (count == 0) {
            *m_error = m_name + ": no <scan> element in an <xrdMeasurement>";
            return false;
        }
        // A non-empty text from ScanChoiceProblem is taken as the failure message.
        const std::string choice = ScanChoiceProblem(m_name, scan, count);
        if (!choice.empty()) {
            *m_error = choice;
            return false;
        }
        // Scan 0 takes the first scan, and scan 2 takes index 1.
        const size_t index = scan == 0 ? 0 : static_cast<size_t>(scan - 1);
        *out = CRawScan();
        // The wavelength is read before the scan; `out` is reset first, so no values remain from
        // an earlier use.
        return Wavelength(measurements[index], &out->wavelength) && Scan(scans[index], out);
    }

private:
    int LineAt(std::ptrdiff_t offset) const {
        const size_t end =
            std::min(static_cast<size_t>(std::max<std::ptrdiff_t>(offset, 0)), m_size);
        return 1 + static_cast<int>(std::count(m_text, m_text + end, '\n'));
    }

    // "<name>:<line>: element <x>: reason" (without the line when the
    // parser kept no offset).
    bool Fail(const pugi::xml_node& node, const std::string& reason) {
        const std::ptrdiff_t offset = node.offset_debug();
        *m_error = m_name + (offset >= 0 ? ":" + std::to_string(LineAt(offset)) : "") +
                   ": element <" + std::string(LocalName(node)) + ">: " + reason;
        return false;
    }

    // One number filling the element's text.
    bool Number(const pugi::xml_node& node, double* value) {
        std::vector<double> values;
        if (!List(node, &values)) return false;
        // "1.54 1.39" fails as holding 2 values, and an empty element as holding 0.
        if (values.size() != 1)
            return Fail(node,
                        "holds " + std::to_string(values.size()) + " values, one number expected");
        *value = values[0];
        return true;
    }

    // The blank-separated numbers of the element's text.
    bool List(const pugi::xml_node& node, std::vector<double>* values) {
        values->clear();
        std::string_view text = node.text().get();
        size_t pos = 0;
        while (pos < text.size()) {
            // XML whitespace (blank, tab, CR, LF) separates the values.
            while (pos < text.size() && std::strchr(" \t\r\n", text[pos]) != nullptr)
                ++pos;
            const size_t start = pos;
            while (pos < text.size() && std::strchr(" \t\r\n", text[pos]) == nullptr)
                ++pos;
            if (pos == start) break;
            // Values are capped at kMaxDataRows, so a huge list fails early.
            if (values->size() >= static_cast<size_t>(limits::kMaxDataRows))
                return Fail(node, "more than " + std::to_string(limits::kMaxDataRows) + " values");
            const std::string_view word = text.substr(start, pos - start);
            double value;
            const NumberStatus status = ParseNumber(word, &value);
            if (status != NumberStatus::Ok)
                return Fail(node, "value " + std::to_string(values->size() + 1) + " " +
                                      Quote(word) + " " + NumberProblem(status));
            values->push_back(value);
        }
        return true;
    }

    // A list with one value per point.
    bool PointList(const pugi::xml_node& node, size_t points, const char* of,
                   std::vector<double>* values) {
        if (!List(node, values)) return false;
        if (values->size() != points)
            return Fail(node, "holds " + std::to_string(values->size()) + " values, but <" + of +
                                  "> holds " + std::to_string(points));
        return true;
    }

    bool Wavelength(const pugi::xml_node& measurement, double* wavelength) {
        const pugi::xml_node used = Child(measurement, "usedWavelength");
        if (!used) return true; // none given: the options must give one for q_z
        const std::string intended = used.attribute("intended").value();
        struct CLine {
            const char* element;
            double value = 0.0;
        } alpha1{"kAlpha1"}, alpha2{"kAlpha2"}, beta{"kBeta"};
        for (CLine* line : {&alpha1, &alpha2, &beta}) {
            const pugi::xml_node node = Child(used, line->element);
            if (!node) continue;
            if (!Number(node, &line->value)) return false;
            const std::string unit = node.attribute("unit").value();
            // Nanometres become Angstrom: 0.15406 nm gives 1.5406.
            if (unit == "nm")
                line->value *= 10.0;
            else if (!unit.empty() && unit != "Angstrom")
                return Fail(node, "unit '" + unit + "', \"Angstrom\" or \"nm\" expected");
            // Checked after conversion; the range is open at both ends, so 0 itself is refused.
            if (!(line->value > 0.0 && line->value < 1e3))
                return Fail(node, "wavelength " + NumberText(line->value) +
                                      " is not between 0 and 1000 Angstrom");
        }
        // Any other intended text, an empty one included, takes kAlpha1.
        const CLine* chosen = &alpha1;
        if (intended == "K-Alpha 2")
            chosen = &alpha2;
        else if (intended == "K-Beta")
            chosen = &beta;
        // A mean weighted by the ratio: alpha1 1.5406, alpha2 1.5444 and ratio 0.5 give (1.5406 +
        // 0.7722) / 1.5 = 1.54187 Angstrom.
        if (intended == "K-Alpha") {
            double ratio = 0.5;
            if (const pugi::xml_node node = Child(used, "ratioKAlpha2KAlpha1")) {
                if (!Number(node, &ratio)) return false;
                if (!(ratio >= 0.0 && ratio <= 1.0))
                    return Fail(node, "ratio is not between 0 and 1");
            }
            if (alpha1.value == 0.0 || alpha2.value == 0.0)
                return Fail(used, "\"K-Alpha\" needs <kAlpha1> and <kAlpha2>");
            *wavelength = (alpha1.value + ratio * alpha2.value) / (1.0 + ratio);
            return true;
        }
        if (chosen->value == 0.0)
            return Fail(used, std::string("no <") + chosen->element + "> for the wavelength" +
                                  (intended.empty() ? "" : " intended, '" + intended + "'"));
        *wavelength = chosen->value;
        return true;
    }

    // The positions of the axis at the `points` points of element <of>.
    bool Positions(const pugi::xml_node& positions, size_t points, const char* of,
                   std::vector<double>* x) {
        // Tried in this order: a list, then one common position, then start and end.
        if (const pugi::xml_node list = Child(positions, "listPositions"))
            return PointList(list, points, of, x);
        if (const pugi::xml_node common = Child(positions, "commonPosition")) {
            double value;
            if (!Number(common, &value)) return false;
            x->assign(points, value);
            return true;
        }
        const pugi::xml_node start = Child(positions, "startPosition");
        const pugi::xml_node end = Child(positions, "endPosition");
        if (!start || !end)
            return Fail(positions, "neither <listPositions>, nor <startPosition> and "
                                   "<endPosition>, nor <commonPosition>");
        double first, last;
        if (!Number(start, &first) || !Number(end, &last)) return false;
        // Weighted so that no difference of far-apart values can overflow.
        x->resize(points);
        // 3 points from 1 to 2 give t = 0, 0.5, 1 and thus 1, 1.5 and 2; a single point takes the
        // start.
        for (size_t i = 0; i < points; ++i) {
            const double t =
                points == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(points - 1);
            (*x)[i] = (1.0 - t) * first + t * last;
        }
        return true;
    }

    bool Scan(const pugi::xml_node& scan, CRawScan* out) {
        const pugi::xml_node data = Child(scan, "dataPoints");
        if (!data) return Fail(scan, "no <dataPoints>");

        pugi::xml_node values = Child(data, "intensities");
        // <intensities> is preferred when both are present.
        if (!values) values = Child(data, "counts");
        if (!values) return Fail(data, "neither <intensities> nor <counts>");
        if (!List(values, &out->y)) return false;
        if (out->y.empty()) return Fail(values, "holds no values");
        const size_t n = out->y.size();
        out->where = "element <" + std::string(LocalName(values)) + ">";
        const std::string unit = values.attribute("unit").value();

        // The scanned axis and its positions.
        const std::string scanAxis = scan.attribute("scanAxis").value();
        if (scanAxis.empty()) return Fail(scan, "no scanAxis attribute");
        // For these scan axes the positions are read from the "2Theta" axis.
        static const char* const twoThetaScans[] = {"2Theta", "2Theta-Omega", "Omega-2Theta",
                                                    "Gonio"};
        const bool twoTheta = std::find_if(std::begin(twoThetaScans), std::end(twoThetaScans),
                                           [&scanAxis](const char* s) { return scanAxis == s; }) !=
                              std::end(twoThetaScans);
        const std::string axis = twoTheta ? "2Theta" : scanAxis;
        pugi::xml_node positions;
        // If several <positions> name the axis, the last one is used.
        for (pugi::xml_node p : Children(data, "positions"))
            if (p.attribute("axis").value() == axis) positions = p;
        if (!positions) return Fail(data, "no <positions> of the axis '" + axis + "'");
        const std::string valuesName(LocalName(values));
        if (!Positions(positions, n, valuesName.c_str(), &out->x)) return false;
        const std::string axisUnit = positions.attribute("unit").value();
        out->axisName = axis;
        // A 2Theta axis must be in degrees; any other axis is Angle in degrees and Other
        // otherwise.
        if (twoTheta && axisUnit != "deg")
            return Fail(positions, "unit '" + axisUnit + "', \"deg\" expected");
        out->axis =
            twoTheta ? AxisKind::TwoTheta : (axisUnit == "deg" ? AxisKind::Angle : AxisKind::Other);

        // Counting times.
        if (const pugi::xml_node common = Child(data, "commonCountingTime")) {
            double t;
            if (!Number(common, &t)) return false;
            if (!(t > 0.0)) return Fail(common, "counting time is not positive");
            out->time.assign(n, t);
        } else if (const pugi::xml_node times = Child(data, "countingTimes")) {
            if (!PointList(times, n, valuesName.c_str(), &out->time)) return false;
        }
        if (const pugi::xml_node factors = Child(data, "beamAttenuationFactors"))
            if (!PointList(factors, n, valuesName.c_str(), &out->attenuation)) return false;

        // No unit is taken as counts.
        if (unit == "counts" || unit.empty()) {
            out->counts = true;
        } else if (unit == "cps") {
            // Rates back to the counts they came from, when the time is known.
            size_t bad = 0;
            // Rates with no counting times stay as they are, and counts is not set here; `bad`
            // gets the index reported when the conversion fails.
            if (!out->time.empty() && !CountsFromRates(out, &bad))
                return Fail(values, "value " + std::to_string(bad + 1) + " (" +
                                        NumberText(out->y[bad]) +
                                        " cps) times its counting time leaves the range of "
                                        "numbers");
        } else {
            return Fail(values, "unit '" + unit + "', \"counts\" or \"cps\" expected");
        }
        return true;
    }

    const char* m_text;
    std::size_t m_size;
    const std::string& m_name;
    std::string* m_error;
};

} // namespace

bool ParseXrdml(const char* text, std::size_t size, const std::string& name, int scan,
                CRawScan* out, std::string* error) {
    // The size is checked before any XML parsing.
    const std::string tooLarge = SizeProblem(name, size);
    if (!tooLarge.empty()) {
        *error = tooLarge;
        return false;
    }
    CXrdmlReader reader(text, size, name, error);
    return reader.Read(scan, out);
}

} // namespace tessarin
