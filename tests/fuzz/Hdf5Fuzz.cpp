// Fuzz target for the HDF5 reader (ReadHdf5Image, as vovu.data.Read uses it
// for HDF5 and NeXus files).  The HDF5 format itself is libhdf5's to parse;
// what this target searches is the reader's own part: the NeXus default
// plot it follows through "default", "NX_class", "signal" and "axes"
// attributes, the paths it checks, and the datasets of every type, rank and
// length it is given.  The input describes a file, which the target writes
// with libhdf5 into memory and hands to the reader:
//   byte 0       the choices FinishScan is then run with (as RequireFinished
//                reads it)
//   bytes 1-5    the datasets named for x, y, sigma, monitor and time: 0
//                for none (the default plot's), else a path of kPaths
//   then 3 bytes an object of the file each, at most 48: its kind, its path
//                (kPaths) and a value, see Build
// A scan read must keep the readers' promises (ScanChecks.h); a failure
// names the file.
#include "ScanChecks.h"
#include "data/Hdf5Data.h"

#include <hdf5.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

const char* const kPaths[] = {"/",
                              "/entry",
                              "/entry/data",
                              "/entry/data/x",
                              "/entry/data/y",
                              "/entry/data/y_errors",
                              "/entry/data/sub",
                              "/entry/data/sub/x",
                              "/entry/monitor",
                              "/entry/data/",
                              "/other",
                              "/other/y",
                              "/x",
                              "entry/data/y",
                              "/entry//data/x",
                              "/entry/data/x/deeper"};
constexpr unsigned kPathCount = sizeof kPaths / sizeof kPaths[0];

const char* const kAttributeNames[] = {"NX_class", "default", "signal", "axes"};
const char* const kAttributeValues[] = {
    "NXentry", "NXdata", "entry",         "data",    "x",  "y",       ".",  "",
    "other",   "sub/x",  "/entry/data/x", "missing", "y/", "../data", "sub"};
constexpr unsigned kValueCount = sizeof kAttributeValues / sizeof kAttributeValues[0];

// A value for point i of a dataset made from byte b: mostly ordinary
// numbers, now and then zero, negative or not finite.
double PointValue(unsigned b, size_t i) {
    switch ((b + i) % 11) {
    case 0:
        return 0.0;
    case 1:
        return -1.0;
    case 2:
        return std::numeric_limits<double>::quiet_NaN();
    case 3:
        return 1e308;
    default:
        return 0.1 * static_cast<double>(b) + static_cast<double>(i);
    }
}

class CFile {
public:
    CFile() {
        m_access = H5Pcreate(H5P_FILE_ACCESS);
        H5Pset_fapl_core(m_access, 1 << 12, 0);
        m_file = H5Fcreate("fuzz.h5", H5F_ACC_TRUNC, H5P_DEFAULT, m_access);
        m_links = H5Pcreate(H5P_LINK_CREATE);
        H5Pset_create_intermediate_group(m_links, 1);
    }
    ~CFile() {
        if (m_file >= 0) H5Fclose(m_file);
        H5Pclose(m_links);
        H5Pclose(m_access);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool ok() const { return m_file >= 0; }

    // One object: kind 0 a group, 1 a list of doubles, 2 of integers, 3 a
    // scalar, 4 a 2 x 2 table, 5 a string, 6 a string attribute (on the
    // object at the path), 7 a soft link to another path.  Failures (a path
    // taken, a parent that is a dataset) leave the file as it was.
    void Build(unsigned kind, const char* path, unsigned value) {
        switch (kind % 8) {
        case 0: {
            const hid_t g = H5Gcreate2(m_file, path, m_links, H5P_DEFAULT, H5P_DEFAULT);
            if (g >= 0) H5Gclose(g);
            break;
        }
        case 1:
        case 2: {
            const size_t n = value % 7; // 0 ... 6 points
            std::vector<double> values(n);
            for (size_t i = 0; i < n; ++i)
                values[i] = PointValue(value, i);
            if (kind % 8 == 2)
                for (double& v : values)
                    v = std::isfinite(v) && std::fabs(v) < 1e9 ? std::floor(v) : 7.0;
            const hsize_t dims[1] = {n};
            Write(path, 1, dims, kind % 8 == 1 ? H5T_IEEE_F64LE : H5T_STD_I32LE, values);
            break;
        }
        case 3:
            Write(path, 0, nullptr, H5T_IEEE_F64LE, {PointValue(value, 0)});
            break;
        case 4: {
            const hsize_t dims[2] = {2, 2};
            Write(path, 2, dims, H5T_IEEE_F64LE, {1, 2, 3, 4});
            break;
        }
        case 5: {
            const hid_t type = H5Tcopy(H5T_C_S1);
            H5Tset_size(type, 4);
            const hid_t space = H5Screate(H5S_SCALAR);
            const hid_t d =
                H5Dcreate2(m_file, path, type, space, m_links, H5P_DEFAULT, H5P_DEFAULT);
            if (d >= 0) {
                H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, "abc");
                H5Dclose(d);
            }
            H5Sclose(space);
            H5Tclose(type);
            break;
        }
        case 6:
            Attribute(path, kAttributeNames[value % 4], value / 4);
            break;
        case 7:
            H5Lcreate_soft(kPaths[value % kPathCount], m_file, path, m_links, H5P_DEFAULT);
            break;
        }
    }

    // The file's bytes.
    std::vector<char> Image() {
        std::vector<char> image;
        if (H5Fflush(m_file, H5F_SCOPE_GLOBAL) < 0) return image;
        const ssize_t size = H5Fget_file_image(m_file, nullptr, 0);
        if (size <= 0) return image;
        image.resize(static_cast<size_t>(size));
        if (H5Fget_file_image(m_file, image.data(), image.size()) != size) image.clear();
        return image;
    }

private:
    void Write(const char* path, int rank, const hsize_t* dims, hid_t type,
               const std::vector<double>& values) {
        const hid_t space =
            rank == 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(rank, dims, nullptr);
        const hid_t d = H5Dcreate2(m_file, path, type, space, m_links, H5P_DEFAULT, H5P_DEFAULT);
        if (d >= 0) {
            if (!values.empty())
                H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
            H5Dclose(d);
        }
        H5Sclose(space);
    }

    // A string attribute: value v picks the text (and, by its high bits,
    // a variable-length string, and a list of two strings for "axes").
    void Attribute(const char* path, const char* name, unsigned v) {
        const hid_t object = H5Oopen(m_file, path, H5P_DEFAULT);
        if (object < 0) return;
        H5Adelete(object, name);
        const char* texts[2] = {kAttributeValues[v % kValueCount], "y"};
        const bool variable = (v / kValueCount) & 1;
        const hsize_t count = ((v / kValueCount) & 2) ? 2 : 1;
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, variable ? H5T_VARIABLE : 16);
        const hid_t space = H5Screate_simple(1, &count, nullptr);
        const hid_t a = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
        if (a >= 0) {
            if (variable) {
                H5Awrite(a, type, texts);
            } else {
                char fixed[2][16] = {};
                for (int i = 0; i < 2; ++i)
                    for (int k = 0; k < 15 && texts[i][k] != '\0'; ++k)
                        fixed[i][k] = texts[i][k];
                H5Awrite(a, type, fixed);
            }
            H5Aclose(a);
        }
        H5Sclose(space);
        H5Tclose(type);
        H5Oclose(object);
    }

    hid_t m_access = -1, m_file = -1, m_links = -1;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); // failures to build are expected
    // Every file opened allocates the library's half-megabyte cache
    // structure; kept on libhdf5's free lists (no limit) instead of returned,
    // it is not mapped afresh for each input, which makes runs ten times
    // faster under AddressSanitizer.
    H5set_free_list_limits(-1, -1, -1, -1, -1, -1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 6 || size > 6 + 3 * 48) return 0;
    CHdf5Choice choice;
    std::string* named[] = {&choice.x, &choice.y, &choice.sigma, &choice.monitor, &choice.time};
    for (int i = 0; i < 5; ++i)
        if (bytes[1 + i] != 0) *named[i] = kPaths[(bytes[1 + i] - 1) % kPathCount];
    std::vector<char> image;
    {
        CFile file;
        if (!file.ok()) return 0;
        for (size_t at = 6; at + 3 <= size; at += 3)
            file.Build(bytes[at], kPaths[bytes[at + 1] % kPathCount], bytes[at + 2]);
        image = file.Image();
    }
    if (image.empty()) return 0;
    const std::string name = "fuzz.h5";
    CRawScan scan;
    std::string error;
    if (!ReadHdf5Image(image.data(), image.size(), name, choice, &scan, &error)) {
        fuzz::RequireNamed(error, name);
        return 0;
    }
    fuzz::RequireRawScan(scan);
    for (double s : scan.sigma)
        fuzz::Require(s > 0.0);
    fuzz::RequireFinished(scan, bytes[0], name);
    return 0;
}
