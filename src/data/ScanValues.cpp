/*
 * Turns a raw scan into fit values in three steps, run in a fixed order by FinishScan: ConvertAxis
 * fills x, q_z and the angle, Normalise fills y and sigma, and Select thins every array with one
 * mask. Select filters on out->x, so it must come after ConvertAxis has decided whether x holds
 * q_z or the axis as written. Each step returns false with a message that names the point through
 * PointPlace, and the first failure stops the chain. Everything written to out before that failure
 * stays there.
 */
#include "data/ScanValues.h"

#include "base/Constants.h"
#include "data/TextInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tessarin {

namespace {

// "<name>:<line>" for a point of a file with lines, else
// "<name>: <where>, point <i>" (counted from 1).
std::string PointPlace(const CRawScan& raw, const std::string& name, size_t i) {
    // A positive line number takes precedence, e.g. "scan.txt:12". Without one the message names
    // the point by its index counted from 1, preceded by raw.where when that is set.
    if (i < raw.lines.size() && raw.lines[i] > 0) return name + ":" + std::to_string(raw.lines[i]);
    std::string place = name + ":";
    if (!raw.where.empty()) place += " " + raw.where + ",";
    return place + " point " + std::to_string(i + 1);
}

// q_z = 2 k0 sin(factor * x) and its slope times the widths, x in degrees
// within +-90 / factor; false with the point named otherwise.
bool AnglesToQz(const CRawScan& raw, double factor, const char* label, double k0,
                const std::string& name, std::vector<double>* qz, std::vector<double>* qzResolution,
                std::string* error) {
    // The factor is 1 for theta and 0.5 for 2theta, so the limit is 90 or 180 degrees. The negated
    // test also rejects NaN.
    const double limit = 90.0 / factor;
    for (size_t i = 0; i < raw.x.size(); ++i) {
        if (!(std::fabs(raw.x[i]) <= limit)) {
            *error = PointPlace(raw, name, i) + ": " + label + " " + NumberText(raw.x[i]) +
                     " is outside -" + NumberText(limit) + " ... " + NumberText(limit) + " degrees";
            return false;
        }
        // Worked example: for 2theta = 60 degrees, theta is 30 degrees. With wavelength pi
        // Angstrom, k0 = 2, so q_z = 2 * 2 * sin(30) = 2.
        const double theta = factor * raw.x[i] * constants::kDegToRad;
        qz->push_back(2.0 * k0 * std::sin(theta));
        // The width is carried over with the local slope d q_z / dx = 2 k0 cos(theta) * factor,
        // converted to radians. Nothing is pushed when the file has no resolution.
        if (!raw.resolution.empty())
            qzResolution->push_back(2.0 * k0 * std::cos(theta) * factor * raw.resolution[i] *
                                    constants::kDegToRad);
    }
    return true;
}

// Each byte is cast to unsigned char before tolower, because a negative char value is undefined
// for tolower.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Checks that the factors of one kind are positive and finite.
bool PositiveFactors(const CRawScan& raw, const std::vector<double>& values, const char* what,
                     const std::string& name, std::string* error) {
    // An empty vector passes, because the factor is absent. The negated comparison also catches
    // NaN.
    for (size_t i = 0; i < values.size(); ++i)
        if (!(values[i] > 0.0) || !std::isfinite(values[i])) {
            *error = PointPlace(raw, name, i) + ": " + what + " " + NumberText(values[i]) +
                     " is not a positive number";
            return false;
        }
    return true;
}

// The axis: x, q_z, the angle and what they hold.
bool ConvertAxis(const CRawScan& raw, const CScanChoices& choices, const std::string& name,
                 CDataSet* out, std::string* error) {
    out->x = raw.x;
    out->resolution = raw.resolution;
    out->fileWavelength = raw.wavelength;
    // The older x option overrides the file's axis. x keeps the values as written, and q_z is
    // added alongside.
    if (choices.quantityGiven) {
        static const char* const names[] = {"qz", "theta", "2theta", "energy"};
        out->quantity = names[static_cast<int>(choices.quantity)];
        if (choices.quantity == XQuantity::Energy) return true;
        // The wave number comes from the options' wavelength (k0 = 2 pi / lambda), otherwise from
        // lightK0.
        const double k0 =
            choices.wavelength > 0.0 ? 2.0 * constants::kPi / choices.wavelength : choices.lightK0;
        // This gives k0 hc / (2 pi) = hc / lambda in eV. It is recorded only when angles are
        // actually converted, not for a q_z column.
        if (choices.quantity != XQuantity::Qz)
            out->energy = k0 * constants::kHcEvAngstrom / (2.0 * constants::kPi);
        return ConvertToQz(raw, choices.quantity, k0, name, &out->qz, &out->qzResolution, error);
    }
    // The file's own axis wins. If the file leaves it Unknown, x_unit decides, and Q is used when
    // neither says anything.
    AxisKind axis = raw.axis;
    if (axis == AxisKind::Unknown)
        axis = choices.xUnit == AxisKind::Unknown ? AxisKind::Q : choices.xUnit;
    switch (axis) {
    case AxisKind::Unknown:
    case AxisKind::Q:
        out->quantity = "qz";
        out->qz = raw.x;
        out->qzResolution = raw.resolution;
        return true;
    case AxisKind::Theta:
    case AxisKind::TwoTheta: {
        const bool theta = axis == AxisKind::Theta;
        out->axis = theta ? "theta" : "2theta";
        out->angle = raw.x;
        // A wavelength from the options takes precedence over the file's own.
        const double wavelength = choices.wavelength > 0.0 ? choices.wavelength : raw.wavelength;
        // With no positive wavelength, x stays the angle and no q_z is made; quantity and axis
        // both name the angle.
        if (!(wavelength > 0.0)) {
            out->quantity = out->axis;
            return true;
        }
        out->quantity = "qz";
        out->energy = constants::kHcEvAngstrom / wavelength;
        const double k0 = 2.0 * constants::kPi / wavelength;
        if (!AnglesToQz(raw, theta ? 1.0 : 0.5, out->axis.c_str(), k0, name, &out->qz,
                        &out->qzResolution, error))
            return false;
        // After conversion x holds q_z, so range and exclude apply in 1/Angstrom, while angle
        // keeps the degrees.
        out->x = out->qz;
        return true;
    }
    // Any other angle, such as an omega axis, is kept in degrees under its lower-case name and is
    // never converted.
    case AxisKind::Angle:
        out->axis = Lower(raw.axisName);
        out->angle = raw.x;
        out->quantity = out->axis;
        return true;
    case AxisKind::Other:
        out->quantity = Lower(raw.axisName);
        return true;
    }
    return true;
}

// y and sigma, normalised.
bool Normalise(const CRawScan& raw, const CScanChoices& choices, const std::string& name,
               CDataSet* out, std::string* error) {
    const size_t n = raw.y.size();
    // Both factor arrays are checked before the loop, which divides by them without further
    // checks.
    if (!PositiveFactors(raw, raw.attenuation, "attenuation factor", name, error) ||
        !PositiveFactors(raw, raw.monitor, "monitor", name, error))
        return false;
    std::vector<double> time;
    // Automatic divides by the file's time only when no monitor is present, since a monitor
    // already accounts for the time. If the file has no time, time stays empty and no division
    // happens.
    if (choices.time == TimeSource::File ||
        (choices.time == TimeSource::Automatic && raw.monitor.empty())) {
        if (!PositiveFactors(raw, raw.time, "counting time", name, error)) return false;
        time = raw.time;
    } else if (choices.time == TimeSource::Fixed) {
        time.assign(n, choices.fixedTime);
    }
    // Poisson errors are used when asked for, or when the file holds counts without its own
    // errors.
    const bool poisson = choices.sigma == SigmaSource::Poisson || (raw.sigma.empty() && raw.counts);
    out->y.resize(n);
    if (poisson || !raw.sigma.empty()) out->sigma.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Worked example: attenuation 10, monitor 2, time 5 gives factor 10 / 2 / 5 = 1. Then y =
        // 100 and the Poisson sigma is sqrt(100) * 1 = 10. A count of 0 gives sigma sqrt(1) *
        // factor, which keeps sigma positive.
        double factor = 1.0;
        if (!raw.attenuation.empty()) factor *= raw.attenuation[i];
        if (!raw.monitor.empty()) factor /= raw.monitor[i];
        if (!time.empty()) factor /= time[i];
        out->y[i] = raw.y[i] * factor;
        if (poisson)
            out->sigma[i] = std::sqrt(std::max(raw.y[i], 1.0)) * factor;
        else if (!raw.sigma.empty())
            out->sigma[i] = raw.sigma[i] * factor;
        // Extreme factors can leave the range of numbers (a monitor of
        // 1e-300, counts per second times 1e300 s).
        if (!std::isfinite(out->y[i]) ||
            (!out->sigma.empty() && !(out->sigma[i] > 0.0 && std::isfinite(out->sigma[i])))) {
            *error = PointPlace(raw, name, i) + ": the intensity " + NumberText(raw.y[i]) +
                     " normalised by the factor " + NumberText(factor) +
                     " leaves the range of numbers";
            return false;
        }
    }
    return true;
}

// Keeps the points whose x lies in the range and in no excluded interval.
bool Select(const CScanChoices& choices, const std::string& name, CDataSet* out,
            std::string* error) {
    // total is set before filtering so that the message below can report how many points were
    // read.
    out->total = static_cast<int>(out->y.size());
    out->kept = out->total;
    out->selected = choices.rangeGiven || !choices.exclude.empty();
    if (!out->selected) return true;
    std::vector<char> keep(out->x.size(), 1);
    for (size_t i = 0; i < out->x.size(); ++i) {
        const double x = out->x[i];
        // Both the range ends and the excluded intervals are inclusive. A NaN x fails the range
        // test and is dropped.
        if (choices.rangeGiven && !(x >= choices.xMin && x <= choices.xMax)) keep[i] = 0;
        for (const auto& interval : choices.exclude)
            if (x >= interval.first && x <= interval.second) keep[i] = 0;
    }
    // The same keep mask compacts each non-empty array in place, so entries stay aligned point by
    // point. Arrays that are empty, such as sigma or qz when unknown, are skipped.
    auto filter = [&keep](std::vector<double>* values) {
        if (values->empty()) return;
        size_t j = 0;
        for (size_t i = 0; i < values->size(); ++i)
            if (keep[i]) (*values)[j++] = (*values)[i];
        values->resize(j);
    };
    for (std::vector<double>* v : {&out->x, &out->y, &out->sigma, &out->resolution, &out->qz,
                                   &out->qzResolution, &out->angle})
        filter(v);
    out->kept = static_cast<int>(out->y.size());
    // Keeping zero points is an error, because a fit needs data. The message says what x holds,
    // since range and exclude are given in that quantity.
    if (out->kept == 0) {
        *error = name + ": no point of the " + std::to_string(out->total) +
                 " read is left by range and exclude (they apply to x, which holds " +
                 out->quantity + ")";
        return false;
    }
    return true;
}

} // namespace

// Names must match exactly, case included. On a miss, *quantity is left untouched.
bool ParseXQuantity(const std::string& name, XQuantity* quantity) {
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

bool ParseAxisUnit(const std::string& name, AxisKind* axis) {
    static const struct {
        const char* name;
        AxisKind axis;
    } names[] = {{"q", AxisKind::Q}, {"theta", AxisKind::Theta}, {"2theta", AxisKind::TwoTheta}};
    for (const auto& n : names)
        if (name == n.name) {
            *axis = n.axis;
            return true;
        }
    return false;
}

// The outputs are cleared first, so that a failure midway leaves only the points already
// converted.
bool ConvertToQz(const CRawScan& data, XQuantity quantity, double k0, const std::string& name,
                 std::vector<double>* qz, std::vector<double>* qzResolution, std::string* error) {
    qz->clear();
    qzResolution->clear();
    switch (quantity) {
    case XQuantity::Energy:
        *error = name + ": an energy scan has no q_z";
        return false;
    case XQuantity::Qz:
        *qz = data.x;
        *qzResolution = data.resolution;
        return true;
    case XQuantity::Theta:
        return AnglesToQz(data, 1.0, "theta", k0, name, qz, qzResolution, error);
    case XQuantity::TwoTheta:
        return AnglesToQz(data, 0.5, "2theta", k0, name, qz, qzResolution, error);
    }
    return false;
}

bool CountsFromRates(CRawScan* raw, std::size_t* bad) {
    // The loop runs to the shorter of y and time. Worked example: a rate of 50 per second over 2 s
    // becomes a count of 100.
    for (std::size_t i = 0; i < raw->y.size() && i < raw->time.size(); ++i) {
        const double count = raw->y[i] * raw->time[i];
        if (!std::isfinite(count)) {
            *bad = i;
            return false;
        }
        raw->y[i] = count;
    }
    raw->counts = true;
    return true;
}

bool FinishScan(const CRawScan& raw, const CScanChoices& choices, const std::string& name,
                CDataSet* out, std::string* error) {
    *out = CDataSet();
    // out is reset first, so no value from an earlier scan survives into this one.
    return ConvertAxis(raw, choices, name, out, error) &&
           Normalise(raw, choices, name, out, error) && Select(choices, name, out, error);
}

} // namespace tessarin
