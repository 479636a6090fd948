/*
 * Reads one scan (y, with x and optional sigma, monitor and time) from an HDF5 file on disk or
 * from a file image in memory into a CRawScan. When the caller names no x or y dataset, the reader
 * follows the NeXus default plot: the root's "default" attribute or first NXentry, then that
 * entry's default or first NXdata group, whose "signal" and "axes" attributes name the datasets.
 * CHandle closes each identifier at the end of its scope, and CQuietErrors silences libhdf5's own
 * error printing for the whole read. Failures are returned as false with a message in the caller's
 * error string, never thrown.
 */
#include "data/Hdf5Data.h"

#include "base/Limits.h"
#include "data/TextInput.h"

#include <hdf5.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace tessarin {

namespace {

// An HDF5 identifier closed with the object.
class CHandle {
public:
    // Owns the identifier. A failed open gives a negative id, which is never passed to the close
    // function; copying is deleted so each id is closed once.
    CHandle(hid_t id, herr_t (*close)(hid_t)) : m_id(id), m_close(close) {}
    ~CHandle() {
        if (m_id >= 0) m_close(m_id);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    hid_t get() const { return m_id; }
    bool valid() const { return m_id >= 0; }

private:
    hid_t m_id;
    herr_t (*m_close)(hid_t);
};

// libhdf5 prints its error stack on standard error by default; while a file
// is read the reader reports the errors itself.
class CQuietErrors {
public:
    // Saves the current automatic error handler and its data, then turns it off; the destructor
    // puts the saved pair back, so silencing lasts exactly as long as the object.
    CQuietErrors() {
        H5Eget_auto2(H5E_DEFAULT, &m_function, &m_data);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~CQuietErrors() { H5Eset_auto2(H5E_DEFAULT, m_function, m_data); }

private:
    H5E_auto2_t m_function = nullptr;
    void* m_data = nullptr;
};

// The strings of attribute `name` of the object (one for a scalar, all for
// an array); false when it is missing or holds no strings.
bool StringAttribute(hid_t object, const char* name, std::vector<std::string>* values) {
    // Cleared first, so every false return leaves values empty.
    values->clear();
    // H5Aexists is negative on error, so "<= 0" treats an error like a missing attribute.
    if (H5Aexists(object, name) <= 0) return false;
    CHandle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attribute.valid()) return false;
    CHandle type(H5Aget_type(attribute.get()), H5Tclose);
    CHandle space(H5Aget_space(attribute.get()), H5Sclose);
    if (!type.valid() || !space.valid() || H5Tget_class(type.get()) != H5T_STRING) return false;
    const hssize_t count = H5Sget_simple_extent_npoints(space.get());
    // Attributes with no element or more than 1000 elements are refused, which bounds the buffers
    // below.
    if (count < 1 || count > 1000) return false;
    CHandle memory(H5Tcopy(H5T_C_S1), H5Tclose);
    // Variable-length strings come back as library-allocated pointers, one per element. A null
    // pointer becomes "", and H5Dvlen_reclaim frees the strings once they have been copied.
    if (H5Tis_variable_str(type.get()) > 0) {
        H5Tset_size(memory.get(), H5T_VARIABLE);
        std::vector<char*> text(static_cast<size_t>(count), nullptr);
        if (H5Aread(attribute.get(), memory.get(), text.data()) < 0) return false;
        for (char* t : text)
            values->emplace_back(t != nullptr ? t : "");
        H5Dvlen_reclaim(memory.get(), space.get(), H5P_DEFAULT, text.data());
        return true;
    }
    const size_t size = H5Tget_size(type.get());
    if (size == 0 || size > 4096) return false;
    // The memory type is one byte wider than the stored strings, so each element keeps a
    // terminating byte. With size 5 and count 2 the buffer is 12 bytes and element 1 starts at
    // offset 6; strnlen, capped at 5, trims the padding.
    H5Tset_size(memory.get(), size + 1);
    std::vector<char> text(static_cast<size_t>(count) * (size + 1), '\0');
    if (H5Aread(attribute.get(), memory.get(), text.data()) < 0) return false;
    for (hssize_t i = 0; i < count; ++i)
        values->emplace_back(text.data() + i * (size + 1),
                             strnlen(text.data() + i * (size + 1), size));
    return true;
}

// The first string of attribute `name`, or "".
std::string FirstString(hid_t object, const char* name) {
    std::vector<std::string> values;
    if (!StringAttribute(object, name, &values) || values.empty()) return "";
    return values[0];
}

// True when `path` names an existing object: every link on the way exists.
bool PathExists(hid_t file, const std::string& path) {
    // H5Lexists requires every link before the last to exist, so each prefix is tested in turn.
    // For "/entry/data/y" these are "/entry", "/entry/data" and "/entry/data/y". An empty prefix
    // or one ending in '/' (as in "//x") fails, "/" alone is the root, and a trailing slash is
    // accepted.
    if (path.empty() || path.size() > 4096) return false;
    size_t pos = path[0] == '/' ? 1 : 0;
    if (pos == path.size()) return true; // the root
    for (;;) {
        const size_t slash = path.find('/', pos);
        const std::string prefix = path.substr(0, slash);
        if (prefix.empty() || prefix.back() == '/' ||
            H5Lexists(file, prefix.c_str(), H5P_DEFAULT) <= 0)
            return false;
        if (slash == std::string::npos || slash + 1 == path.size()) return true;
        pos = slash + 1;
    }
}

// The child group of `group` (path) whose NX_class is `nxClass`, or "".
std::string FindClass(hid_t file, const std::string& group, const char* nxClass) {
    CHandle g(H5Gopen2(file, group.c_str(), H5P_DEFAULT), H5Gclose);
    if (!g.valid()) return "";
    H5G_info_t info;
    if (H5Gget_info(g.get(), &info) < 0) return "";
    // Links are visited in name order, at most 10000 of them, and the first group with the
    // matching NX_class wins. Names of 1024 bytes or more are skipped rather than truncated.
    for (hsize_t i = 0; i < info.nlinks && i < 10000; ++i) {
        char name[1024];
        const ssize_t length = H5Lget_name_by_idx(g.get(), ".", H5_INDEX_NAME, H5_ITER_INC, i, name,
                                                  sizeof name, H5P_DEFAULT);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof name) continue;
        // The root is special-cased so a child of "/" reads "/name", not "//name".
        const std::string child = (group == "/" ? "" : group) + "/" + name;
        // Skips dangling links before H5Oopen, which would fail on them.
        if (!PathExists(file, child)) continue;
        CHandle object(H5Oopen(file, child.c_str(), H5P_DEFAULT), H5Oclose);
        if (!object.valid() || H5Iget_type(object.get()) != H5I_GROUP) continue;
        if (FirstString(object.get(), "NX_class") == nxClass) return child;
    }
    return "";
}

// The group named by `group`'s "default" attribute, else its first child of
// class nxClass; "" when neither is there.
std::string DefaultChild(hid_t file, const std::string& group, const char* nxClass) {
    CHandle g(H5Oopen(file, group.c_str(), H5P_DEFAULT), H5Oclose);
    if (!g.valid()) return "";
    // "default" names a child relative to the group; when that path does not resolve, the search
    // falls back to the first child of the class.
    const std::string name = FirstString(g.get(), "default");
    if (!name.empty()) {
        const std::string child = (group == "/" ? "" : group) + "/" + name;
        if (PathExists(file, child)) return child;
    }
    return FindClass(file, group, nxClass);
}

class CHdf5Reader {
public:
    CHdf5Reader(hid_t file, const std::string& name, std::string* error)
        : m_file(file), m_name(name), m_error(error) {}

    // choice arrives by value, so the names filled in from the NeXus plot do not reach the caller.
    // *out is reset first, so a failure leaves an empty scan plus whatever was read before it.
    bool Read(CHdf5Choice choice, CRawScan* out) {
        *out = CRawScan();
        // The NeXus lookup runs only when x or y is missing, and a dataset the caller did name is
        // kept.
        if (choice.x.empty() || choice.y.empty()) {
            std::string data;
            const std::string entry = DefaultChild(m_file, "/", "NXentry");
            if (!entry.empty()) data = DefaultChild(m_file, entry, "NXdata");
            std::string signal, axis;
            if (!data.empty()) {
                CHandle group(H5Oopen(m_file, data.c_str(), H5P_DEFAULT), H5Oclose);
                if (group.valid()) {
                    signal = FirstString(group.get(), "signal");
                    axis = FirstString(group.get(), "axes");
                }
            }
            if (choice.y.empty()) {
                if (signal.empty()) {
                    *m_error = m_name + ": no dataset is named for y and there is no NeXus "
                                        "default plot (an NXdata group with a signal attribute); "
                                        "name one with y = \"/path/to/dataset\"";
                    return false;
                }
                choice.y = data + "/" + signal;
                // The "<signal>_errors" sibling is taken as sigma only when y came from the
                // default plot and no sigma was given.
                if (choice.sigma.empty() && PathExists(m_file, choice.y + "_errors"))
                    choice.sigma = choice.y + "_errors";
            }
            if (choice.x.empty()) {
                // Only the first string of "axes" is used, and "." counts as no axis.
                if (axis.empty() || axis == ".") {
                    *m_error = m_name + ": no dataset is named for x and the NeXus default plot " +
                               (data.empty() ? std::string("is missing")
                                             : "(" + data + ") has no axes attribute") +
                               "; name one with x = \"/path/to/dataset\"";
                    return false;
                }
                choice.x = data + "/" + axis;
            }
        }
        // y is read first with no length requirement, so its length n fixes the length of every
        // other dataset. Only monitor and time may be scalars, which are then repeated n times.
        if (!Dataset(choice.y, 0, false, &out->y)) return false;
        const size_t n = out->y.size();
        if (!Dataset(choice.x, n, false, &out->x)) return false;
        // rfind gives npos for a name without '/', and npos + 1 wraps to 0, so the whole name
        // becomes axisName.
        out->axisName = choice.x.substr(choice.x.rfind('/') + 1);
        out->axis = AxisKind::Unknown;
        out->where = "dataset " + choice.y;
        {
            // Detector counts say so by their units; then Poisson errors apply.
            CHandle y(H5Oopen(m_file, choice.y.c_str(), H5P_DEFAULT), H5Oclose);
            const std::string units = y.valid() ? FirstString(y.get(), "units") : "";
            // Only these three exact units strings mark counts.
            out->counts = units == "counts" || units == "count" || units == "cts";
        }
        if (!choice.sigma.empty()) {
            if (!Dataset(choice.sigma, n, false, &out->sigma)) return false;
            for (size_t i = 0; i < n; ++i)
                if (!(out->sigma[i] > 0.0))
                    return Fail(choice.sigma, "value " + std::to_string(i + 1) + " (" +
                                                  NumberText(out->sigma[i]) + ") is not positive");
        }
        return (choice.monitor.empty() || Dataset(choice.monitor, n, true, &out->monitor)) &&
               (choice.time.empty() || Dataset(choice.time, n, true, &out->time));
    }

private:
    bool Fail(const std::string& path, const std::string& reason) {
        *m_error = m_name + ": dataset " + path + ": " + reason;
        return false;
    }

    // The values of a one-dimensional numeric dataset; `points` > 0 asks
    // for that many (a scalar gives them all when `scalar` is allowed).
    bool Dataset(const std::string& path, size_t points, bool scalar, std::vector<double>* values) {
        if (!PathExists(m_file, path)) {
            *m_error = m_name + ": no dataset " + path;
            return false;
        }
        CHandle object(H5Oopen(m_file, path.c_str(), H5P_DEFAULT), H5Oclose);
        if (!object.valid())
            return Fail(path, "cannot be opened (a link to nothing, or to another file)");
        if (H5Iget_type(object.get()) != H5I_DATASET)
            return Fail(path, "not a dataset (a group or a named type)");
        CHandle type(H5Dget_type(object.get()), H5Tclose);
        const H5T_class_t kind = type.valid() ? H5Tget_class(type.get()) : H5T_NO_CLASS;
        if (kind != H5T_INTEGER && kind != H5T_FLOAT) return Fail(path, "does not hold numbers");
        CHandle space(H5Dget_space(object.get()), H5Sclose);
        // A scalar has rank 0 and counts as one value.
        const int rank = space.valid() ? H5Sget_simple_extent_ndims(space.get()) : -1;
        if (rank < 0 || rank > 1 || (rank == 0 && !scalar))
            return Fail(path, "has " + std::to_string(rank) +
                                  " dimensions, a list of values (1 dimension) expected");
        hsize_t count = 1;
        if (rank == 1) H5Sget_simple_extent_dims(space.get(), &count, nullptr);
        if (count == 0) return Fail(path, "holds no values");
        // The row limit is checked before anything is allocated.
        if (count > static_cast<hsize_t>(limits::kMaxDataRows))
            return Fail(path, "more than " + std::to_string(limits::kMaxDataRows) + " values");
        // Only a one-dimensional dataset must match y's length; a scalar is repeated instead.
        if (points > 0 && rank == 1 && count != points)
            return Fail(path, "holds " + std::to_string(count) + " values, but y holds " +
                                  std::to_string(points));
        values->assign(static_cast<size_t>(count), 0.0);
        if (H5Dread(object.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                    values->data()) < 0)
            return Fail(path, "cannot be read");
        for (size_t i = 0; i < values->size(); ++i)
            if (!std::isfinite((*values)[i]))
                return Fail(path, "value " + std::to_string(i + 1) + " is not a finite number");
        // Broadcast happens after the finiteness check, so it checks the single value once.
        if (rank == 0 && points > 0) values->assign(points, (*values)[0]);
        return true;
    }

    hid_t m_file;
    // Held by reference: the reader must not outlive the name string it was given.
    const std::string& m_name;
    std::string* m_error;
};

} // namespace

bool LooksLikeHdf5(const char* head, std::size_t size) {
    // The eight-byte HDF5 signature may sit at the start of a file or after a user block, at
    // offsets 0, 512, 1024 or 2048. Offsets whose eight bytes lie beyond size are skipped, so a
    // short head simply gives false.
    static const char signature[] = "\x89HDF\r\n\x1a\n";
    for (std::size_t offset : {0, 512, 1024, 2048})
        if (offset + 8 <= size && std::memcmp(head + offset, signature, 8) == 0) return true;
    return false;
}

bool ReadHdf5(const std::string& path, const CHdf5Choice& choice, CRawScan* out,
              std::string* error) {
    // Silencing starts before H5Fis_hdf5, so probing a non-HDF5 or missing file prints nothing.
    CQuietErrors quiet;
    // A negative result (an error, such as a missing file) is reported like "not HDF5".
    if (H5Fis_hdf5(path.c_str()) <= 0) {
        *error = path + ": not an HDF5 file";
        return false;
    }
    CHandle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!file.valid()) {
        *error = path + ": cannot be opened as an HDF5 file";
        return false;
    }
    CHdf5Reader reader(file.get(), path, error);
    return reader.Read(choice, out);
}

bool ReadHdf5Image(const void* image, std::size_t size, const std::string& name,
                   const CHdf5Choice& choice, CRawScan* out, std::string* error) {
    CQuietErrors quiet;
    CHandle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    // The core driver opens the image in memory with a 64 KiB increment and backing store off, so
    // nothing is written to disk. name serves only as the file name passed to H5Fopen and in
    // messages.
    if (!access.valid() || H5Pset_fapl_core(access.get(), 1 << 16, 0) < 0 ||
        H5Pset_file_image(access.get(), const_cast<void*>(image), size) < 0) {
        *error = name + ": cannot be opened as an HDF5 file";
        return false;
    }
    CHandle file(H5Fopen(name.c_str(), H5F_ACC_RDONLY, access.get()), H5Fclose);
    if (!file.valid()) {
        *error = name + ": not an HDF5 file";
        return false;
    }
    CHdf5Reader reader(file.get(), name, error);
    return reader.Read(choice, out);
}

} // namespace tessarin
