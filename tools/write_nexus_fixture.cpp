// Writes tests/scripts/data/ta_film.nxs: the Ta film scan of the other
// data-file fixtures (ta_film.xrdml, .ras, .spec) as a NeXus file, the way
// beamline software lays one out:
//   /entry                    NX_class "NXentry", default "data"
//   /entry/data               NX_class "NXdata", signal "counts", axes "two_theta"
//   /entry/data/two_theta     2theta, degrees (attribute units "degrees")
//   /entry/data/counts        detector counts
//   /entry/monitor/data       monitor counts
//   /entry/instrument/detector/count_time   0.5 s, one value for every point
// The root's "default" attribute names the entry.  Build and run by hand with
// Debian's libhdf5-dev:
//   g++ -I/usr/include/hdf5/serial tools/write_nexus_fixture.cpp \
//       -L/usr/lib/x86_64-linux-gnu/hdf5/serial -lhdf5 -o /tmp/write_nexus_fixture
//   /tmp/write_nexus_fixture tests/scripts/data/ta_film.nxs
#include <hdf5.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Attribute(hid_t object, const char* name, const std::string& text) {
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, text.size());
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t a = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, type, text.c_str());
    H5Aclose(a);
    H5Sclose(space);
    H5Tclose(type);
}

hid_t Group(hid_t parent, const char* name, const char* nxClass) {
    const hid_t g = H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    if (nxClass != nullptr) Attribute(g, "NX_class", nxClass);
    return g;
}

void Data(hid_t parent, const char* name, const std::vector<double>& values, const char* units) {
    const hsize_t n = values.size();
    const hid_t space = n == 1 ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &n, nullptr);
    const hid_t d =
        H5Dcreate2(parent, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    if (units != nullptr) Attribute(d, "units", units);
    H5Dclose(d);
    H5Sclose(space);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_nexus_fixture <output.nxs>\n");
        return 2;
    }
    const hid_t file = H5Fcreate(argv[1], H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (file < 0) return 1;
    const hid_t root = H5Gopen2(file, "/", H5P_DEFAULT);
    Attribute(root, "default", "entry");
    const hid_t entry = Group(file, "entry", "NXentry");
    Attribute(entry, "default", "data");
    const hid_t data = Group(entry, "data", "NXdata");
    Attribute(data, "signal", "counts");
    Attribute(data, "axes", "two_theta");
    Data(data, "two_theta", {0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, "degrees");
    Data(data, "counts", {1551, 1000, 40122, 18433, 9012, 0}, "counts");
    const hid_t monitor = Group(entry, "monitor", "NXmonitor");
    Data(monitor, "data", {100230, 99870, 100010, 99950, 100120, 100040}, "counts");
    const hid_t instrument = Group(entry, "instrument", "NXinstrument");
    const hid_t detector = Group(instrument, "detector", "NXdetector");
    Data(detector, "count_time", {0.5}, "s");
    for (hid_t g : {detector, instrument, monitor, data, entry, root})
        H5Gclose(g);
    return H5Fclose(file) < 0 ? 1 : 0;
}
