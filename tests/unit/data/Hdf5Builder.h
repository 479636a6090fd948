// HDF5 files for the reader's tests, written with libhdf5 into memory (or
// onto disc): groups, datasets and string attributes at paths, parents
// made as needed.
#pragma once

#include <hdf5.h>

#include <string>
#include <vector>

namespace tessarin::test {

class CHdf5Builder {
public:
    CHdf5Builder() {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        m_access = H5Pcreate(H5P_FILE_ACCESS);
        H5Pset_fapl_core(m_access, 1 << 12, 0);
        m_file = H5Fcreate("test.h5", H5F_ACC_TRUNC, H5P_DEFAULT, m_access);
        m_links = H5Pcreate(H5P_LINK_CREATE);
        H5Pset_create_intermediate_group(m_links, 1);
    }
    ~CHdf5Builder() {
        H5Fclose(m_file);
        H5Pclose(m_links);
        H5Pclose(m_access);
    }
    CHdf5Builder(const CHdf5Builder&) = delete;
    CHdf5Builder& operator=(const CHdf5Builder&) = delete;

    CHdf5Builder& Group(const std::string& path) {
        H5Gclose(H5Gcreate2(m_file, path.c_str(), m_links, H5P_DEFAULT, H5P_DEFAULT));
        return *this;
    }

    // A dataset of `dims` (none: a scalar) holding `values` as `type`.
    CHdf5Builder& Data(const std::string& path, const std::vector<double>& values,
                       std::vector<hsize_t> dims = {}, hid_t type = H5T_IEEE_F64LE) {
        if (dims.empty() && values.size() != 1) dims = {values.size()};
        const hid_t space =
            dims.empty() ? H5Screate(H5S_SCALAR)
                         : H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
        const hid_t d =
            H5Dcreate2(m_file, path.c_str(), type, space, m_links, H5P_DEFAULT, H5P_DEFAULT);
        if (!values.empty())
            H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
        H5Dclose(d);
        H5Sclose(space);
        return *this;
    }

    // A scalar dataset holding a string.
    CHdf5Builder& Text(const std::string& path, const std::string& text) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, text.size() + 1);
        const hid_t space = H5Screate(H5S_SCALAR);
        const hid_t d =
            H5Dcreate2(m_file, path.c_str(), type, space, m_links, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text.c_str());
        H5Dclose(d);
        H5Sclose(space);
        H5Tclose(type);
        return *this;
    }

    // A string attribute of the object at `path`: one string, or a list;
    // variable-length strings as h5py writes them, else fixed-length ones.
    CHdf5Builder& Attribute(const std::string& path, const std::string& name,
                            const std::vector<std::string>& texts, bool variable = true) {
        const hid_t object = H5Oopen(m_file, path.c_str(), H5P_DEFAULT);
        const hid_t type = H5Tcopy(H5T_C_S1);
        size_t longest = 1;
        for (const std::string& t : texts)
            longest = std::max(longest, t.size());
        H5Tset_size(type, variable ? H5T_VARIABLE : longest);
        const hsize_t count = texts.size();
        const hid_t space =
            texts.size() == 1 ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &count, nullptr);
        const hid_t a = H5Acreate2(object, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT);
        if (variable) {
            std::vector<const char*> pointers;
            for (const std::string& t : texts)
                pointers.push_back(t.c_str());
            H5Awrite(a, type, pointers.data());
        } else {
            std::vector<char> fixed(texts.size() * longest, '\0');
            for (size_t i = 0; i < texts.size(); ++i)
                texts[i].copy(fixed.data() + i * longest, longest);
            H5Awrite(a, type, fixed.data());
        }
        H5Aclose(a);
        H5Sclose(space);
        H5Tclose(type);
        H5Oclose(object);
        return *this;
    }

    // A soft link at `path` to `target`.
    CHdf5Builder& Link(const std::string& path, const std::string& target) {
        H5Lcreate_soft(target.c_str(), m_file, path.c_str(), m_links, H5P_DEFAULT);
        return *this;
    }

    // The file's bytes.
    std::vector<char> Image() {
        H5Fflush(m_file, H5F_SCOPE_GLOBAL);
        std::vector<char> image(static_cast<size_t>(H5Fget_file_image(m_file, nullptr, 0)));
        H5Fget_file_image(m_file, image.data(), image.size());
        return image;
    }

private:
    hid_t m_access = -1, m_file = -1, m_links = -1;
};

// The NeXus default plot of a reflectivity scan, as beamline software
// writes it: /entry (NXentry) / data (NXdata) with signal "reflectivity",
// axes "two_theta" and the errors beside the signal.
inline void BuildNexusScan(CHdf5Builder* b) {
    b->Group("/entry/data")
        .Attribute("/entry", "NX_class", {"NXentry"})
        .Attribute("/entry/data", "NX_class", {"NXdata"})
        .Attribute("/entry/data", "signal", {"reflectivity"})
        .Attribute("/entry/data", "axes", {"two_theta"})
        .Data("/entry/data/two_theta", {0.2, 0.3, 0.4})
        .Data("/entry/data/reflectivity", {1551, 1000, 40122})
        .Data("/entry/data/reflectivity_errors", {39, 31, 200})
        .Data("/entry/instrument/monitor/data", {1e5, 2e5, 4e5})
        .Data("/entry/instrument/detector/count_time", {0.5});
}

} // namespace tessarin::test
