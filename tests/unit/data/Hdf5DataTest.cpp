/*
 * Tests the HDF5 scan reader by building each file in memory with CHdf5Builder and passing its
 * image to ReadHdf5Image, together with a CHdf5Choice of dataset paths. Empty fields in the choice
 * leave the reader to find the data through the NeXus default plot and its attributes. Each case
 * builds a fresh builder, so cases share no file state. Successful reads are checked field by
 * field in CRawScan. Refusals are checked by their exact error text, which begins with the name
 * "m.h5" given in Read. The last test writes an image to disc and reads it back by path.
 */
#include "data/Hdf5Data.h"
#include "unit/data/Hdf5Builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace tessarin;
using tessarin::test::BuildNexusScan;
using tessarin::test::CHdf5Builder;

namespace {

using Values = std::vector<double>;

// Call this only after all building calls. Image flushes the file before copying its bytes, and
// every message the reader returns starts with the name "m.h5" passed here.
bool Read(CHdf5Builder* file, const CHdf5Choice& choice, CRawScan* out, std::string* error) {
    const std::vector<char> image = file->Image();
    return ReadHdf5Image(image.data(), image.size(), "m.h5", choice, out, error);
}

// The arguments are positional so that each case fits on one line. Any field left empty falls to
// the reader's defaults; for example, Choice("", "/y") names only y and leaves x to the NeXus
// plot.
CHdf5Choice Choice(const char* x = "", const char* y = "", const char* sigma = "",
                   const char* monitor = "", const char* time = "") {
    CHdf5Choice c;
    c.x = x;
    c.y = y;
    c.sigma = sigma;
    c.monitor = monitor;
    c.time = time;
    return c;
}

TEST(Hdf5Data, FollowsTheNexusDefaultPlot) {
    CHdf5Builder file;
    BuildNexusScan(&file);
    CRawScan scan;
    std::string error;
    // No path is named here, so the reader has to find /entry/data from its NX_class and signal
    // attributes, and take x from the axes attribute.
    ASSERT_TRUE(Read(&file, Choice(), &scan, &error)) << error;
    EXPECT_EQ(scan.x, (Values{0.2, 0.3, 0.4}));
    EXPECT_EQ(scan.y, (Values{1551, 1000, 40122}));
    EXPECT_EQ(scan.sigma, (Values{39, 31, 200})); // <signal>_errors
    EXPECT_EQ(scan.axisName, "two_theta");
    EXPECT_EQ(scan.axis, AxisKind::Unknown); // the options say what x holds
    EXPECT_TRUE(scan.lines.empty());
    EXPECT_FALSE(scan.counts); // no units attribute says so
    EXPECT_EQ(scan.where, "dataset /entry/data/reflectivity");
    EXPECT_TRUE(scan.monitor.empty() && scan.time.empty());

    // Monitor and counting time named; a scalar time serves every point.
    ASSERT_TRUE(Read(&file,
                     Choice("", "", "", "/entry/instrument/monitor/data",
                            "/entry/instrument/detector/count_time"),
                     &scan, &error))
        << error;
    // The same file and the same scan object are read a second time. These checks show that
    // monitor and time come from this read. The scalar count_time of 0.5 is repeated to match the
    // three points of y.
    EXPECT_EQ(scan.monitor, (Values{1e5, 2e5, 4e5}));
    EXPECT_EQ(scan.time, (Values{0.5, 0.5, 0.5}));
}

// How files point to their data, one variation at a time.
TEST(Hdf5Data, ReadsTheLayoutsFilesHave) {
    // Each case builds its own layout and states the x, y, sigma and counts flag the reader must
    // return; an empty sigma means none is expected.
    const struct {
        const char* name;
        std::function<void(CHdf5Builder*)> build;
        CHdf5Choice choice;
        Values x, y, sigma;
        bool counts;
    } cases[] = {
        {"datasets named, without NeXus attributes, integers in units of counts",
         [](CHdf5Builder* b) {
             // det is stored as 32-bit integers, so the reader has to convert them to doubles. Its
             // units attribute "counts" is what makes counts true.
             b->Data("/scan/tth", {1, 2})
                 .Data("/scan/det", {10, 20}, {}, H5T_STD_I32LE)
                 .Attribute("/scan/det", "units", {"counts"});
         },
         Choice("/scan/tth", "/scan/det"),
         {1, 2},
         {10, 20},
         {},
         true},
        {"relative paths and a named sigma over the default errors",
         [](CHdf5Builder* b) {
             BuildNexusScan(b);
             // The named my_errors takes precedence over reflectivity_errors, so sigma must be {1,
             // 2, 3} and not {39, 31, 200}. The paths without a leading slash must resolve from
             // the root.
             b->Data("/entry/data/my_errors", {1, 2, 3});
         },
         Choice("entry/data/two_theta", "", "entry/data/my_errors"),
         {0.2, 0.3, 0.4},
         {1551, 1000, 40122},
         {1, 2, 3},
         false},
        {"'default' attributes name the entry and the plot; axes a list; fixed-length strings",
         [](CHdf5Builder* b) {
             // No NX_class attributes are set. The root's default names /second, whose default
             // names plot. The first entry of the axes list, q, becomes x. The trailing false
             // makes these fixed-length strings.
             b->Group("/first/plot")
                 .Group("/second/plot")
                 .Attribute("/", "default", {"second"}, false)
                 .Attribute("/second", "default", {"plot"}, false)
                 .Attribute("/second/plot", "signal", {"I"}, false)
                 .Attribute("/second/plot", "axes", {"q", "other"}, false)
                 .Data("/second/plot/q", {0.01, 0.02})
                 .Data("/second/plot/I", {5, 6});
         },
         Choice(),
         {0.01, 0.02},
         {5, 6},
         {},
         false},
        {"a single point, a soft link to the signal",
         [](CHdf5Builder* b) {
             // dims {1} makes a one-element list. Without it, Data writes a single value as a
             // scalar, which the reader refuses (see the 0-dimension case). The units "cts" must
             // also set counts.
             b->Data("/raw/y", {7}, {1})
                 .Attribute("/raw/y", "units", {"cts"}, false)
                 .Data("/x", {0.5}, {1})
                 .Link("/entry/y", "/raw/y");
         },
         Choice("/x", "/entry/y"),
         {0.5},
         {7},
         {},
         true},
    };
    // ASSERT_TRUE ends the test at the first case that cannot be read, and SCOPED_TRACE names that
    // case in the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHdf5Builder file;
        c.build(&file);
        CRawScan scan;
        std::string error;
        ASSERT_TRUE(Read(&file, c.choice, &scan, &error)) << error;
        EXPECT_EQ(scan.x, c.x);
        EXPECT_EQ(scan.y, c.y);
        EXPECT_EQ(scan.sigma, c.sigma);
        EXPECT_EQ(scan.counts, c.counts);
    }
}

// Each case pairs a broken file or choice with the one exact message it must produce. The checks
// run in the order the messages imply: the paths, then the object kind, the type, the shape, the
// lengths and the values.
TEST(Hdf5Data, RefusesWhatItCannotRead) {
    const auto nexus = [](CHdf5Builder* b) { BuildNexusScan(b); };
    const auto xy = [](CHdf5Builder* b) { b->Data("/x", {1, 2}).Data("/y", {1, 2}); };
    const double nan = std::nan("");
    const struct {
        std::function<void(CHdf5Builder*)> build;
        CHdf5Choice choice;
        const char* message;
    } cases[] = {
        {[](CHdf5Builder* b) {
             // Only x is named, and the file holds no NXdata group, so y has no source.
             b->Data("/x", {1, 2});
         },
         Choice("/x"),
         "m.h5: no dataset is named for y and there is no NeXus default plot (an NXdata group "
         "with a signal attribute); name one with y = \"/path/to/dataset\""},
        {[](CHdf5Builder* b) {
             b->Data("/y", {1, 2});
         },
         Choice("", "/y"),
         "m.h5: no dataset is named for x and the NeXus default plot is missing; name one with "
         "x = \"/path/to/dataset\""},
        {[](CHdf5Builder* b) {
             // A complete NXdata group with a signal, but without an axes attribute to give x.
             b->Group("/entry/data")
                 .Attribute("/entry", "NX_class", {"NXentry"})
                 .Attribute("/entry/data", "NX_class", {"NXdata"})
                 .Attribute("/entry/data", "signal", {"y"})
                 .Data("/entry/data/y", {1, 2});
         },
         Choice(),
         "m.h5: no dataset is named for x and the NeXus default plot (/entry/data) has no axes "
         "attribute; name one with x = \"/path/to/dataset\""},
        {nexus, Choice("/entry/data/theta"), "m.h5: no dataset /entry/data/theta"},
        {nexus, Choice("/entry/data/two_theta/more"),
         "m.h5: no dataset /entry/data/two_theta/more"},
        {nexus, Choice("/entry/data"),
         "m.h5: dataset /entry/data: not a dataset (a group or a named type)"},
        {[](CHdf5Builder* b) {
             // The soft link dangles, so /y exists as a name but cannot be opened.
             b->Data("/x", {1, 2}).Link("/y", "/nowhere");
         },
         Choice("/x", "/y"),
         "m.h5: dataset /y: cannot be opened (a link to nothing, or to another file)"},
        {[](CHdf5Builder* b) { b->Text("/x", "abc").Data("/y", {1}, {1}); }, Choice("/x", "/y"),
         "m.h5: dataset /x: does not hold numbers"},
        {[](CHdf5Builder* b) {
             b->Data("/x", {1, 2, 3, 4}, {2, 2}).Data("/y", {1, 2});
         },
         Choice("/x", "/y"),
         "m.h5: dataset /x: has 2 dimensions, a list of values (1 dimension) expected"},
        {[](CHdf5Builder* b) {
             // A single value with no dims is written as a scalar, which is why the message
             // reports 0 dimensions.
             b->Data("/x", {1}).Data("/y", {1, 2});
         },
         Choice("/x", "/y"),
         "m.h5: dataset /x: has 0 dimensions, a list of values (1 dimension) expected"},
        {[](CHdf5Builder* b) {
             // The length of x is checked against y, and the message names both counts.
             b->Data("/x", {1, 2, 3}).Data("/y", {1, 2});
         },
         Choice("/x", "/y"), "m.h5: dataset /x: holds 3 values, but y holds 2"},
        {[](CHdf5Builder* b) { b->Data("/x", {}, {0}).Data("/y", {}, {0}); }, Choice("/x", "/y"),
         "m.h5: dataset /y: holds no values"},
        {[nan](CHdf5Builder* b) {
             // The NaN is the second value, and the message counts values from 1.
             b->Data("/x", {1, nan}).Data("/y", {1, 2});
         },
         Choice("/x", "/y"), "m.h5: dataset /x: value 2 is not a finite number"},
        {[](CHdf5Builder* b) {
             // A zero error is refused, and the message repeats the offending value in
             // parentheses.
             b->Data("/x", {1, 2}).Data("/y", {1, 2}).Data("/e", {1, 0});
         },
         Choice("/x", "/y", "/e"), "m.h5: dataset /e: value 2 (0) is not positive"},
        {xy, Choice("/x", "/y", "", "/x/more"), "m.h5: no dataset /x/more"},
        {[](CHdf5Builder* b) {
             // A named monitor must have as many values as y, just as x must.
             b->Data("/x", {1, 2}).Data("/y", {1, 2}).Data("/m", {1, 2, 3});
         },
         Choice("/x", "/y", "", "/m"), "m.h5: dataset /m: holds 3 values, but y holds 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CHdf5Builder file;
        c.build(&file);
        CRawScan scan;
        std::string error;
        // The scan and error objects are fresh for each case, so each message comes from that case
        // alone.
        EXPECT_FALSE(Read(&file, c.choice, &scan, &error));
        EXPECT_EQ(error, c.message);
    }

    // Bytes that are no HDF5 file, in memory and on disc.
    const std::string text = "0.1 100\n0.2 50\n";
    CRawScan scan;
    std::string error;
    // Plain text given as an image is refused before any dataset lookup.
    EXPECT_FALSE(ReadHdf5Image(text.data(), text.size(), "m.h5", Choice(), &scan, &error));
    EXPECT_EQ(error, "m.h5: not an HDF5 file");
    // A path that cannot be opened gives the same message, prefixed with the path instead of a
    // file name.
    EXPECT_FALSE(ReadHdf5("/nonexistent-folder/m.h5", Choice(), &scan, &error));
    EXPECT_EQ(error, "/nonexistent-folder/m.h5: not an HDF5 file");
}

// The file on disc, read by path, gives what its image in memory gives.
TEST(Hdf5Data, ReadsAFileByPath) {
    CHdf5Builder file;
    BuildNexusScan(&file);
    const std::vector<char> image = file.Image();
    const std::string path = ::testing::TempDir() + "hdf5_data_test.nxs";
    {
        // The stream lives in its own block, so it is closed and the bytes are on disc before
        // ReadHdf5 opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    CRawScan scan;
    std::string error;
    ASSERT_TRUE(ReadHdf5(path, Choice(), &scan, &error)) << error;
    EXPECT_EQ(scan.y, (Values{1551, 1000, 40122}));
    EXPECT_TRUE(LooksLikeHdf5(image.data(), image.size()));
    // These six bytes are too short to be an HDF5 file, so LooksLikeHdf5 must reject them.
    EXPECT_FALSE(LooksLikeHdf5("\x89HDF\r\n", 6));
    std::remove(path.c_str());
}

} // namespace
