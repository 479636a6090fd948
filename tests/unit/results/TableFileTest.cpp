#include "results/TableFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A fresh folder per test, removed with everything in it afterwards.
class TableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ::testing::TempDir() + "table_XXXXXX";
        ASSERT_NE(mkdtemp(&m_dir[0]), nullptr);
    }
    void TearDown() override {
        for (const std::string& name : Entries())
            std::remove((m_dir + "/" + name).c_str());
        rmdir(m_dir.c_str());
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(m_dir.c_str());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }

private:
    std::string m_dir;
};

} // namespace

TEST(TableFormat, ColumnsAreRightAlignedUnderTheirNames) {
    const std::vector<std::vector<double>> columns = {{0.5, 12.25}, {-1e-12, 3}};
    const std::string text = FormatTable("", {"x", "intensity"}, columns);
    EXPECT_EQ(text, "#     x  intensity\n"
                    "    0.5     -1e-12\n"
                    "  12.25          3\n");
    // Without names: the header as given, a line end added.
    EXPECT_EQ(FormatTable("# x y", {}, columns), "# x y\n    0.5  -1e-12\n  12.25       3\n");
    EXPECT_EQ(FormatTable("# x y\n", {}, {{1}}), "# x y\n  1\n");
    EXPECT_EQ(FormatTable("", {}, {{1}, {2}}), "  1  2\n");
    EXPECT_EQ(FormatTable("", {}, {{0.1234567890123}}), "  0.123456789\n");
}

TEST_F(TableFileTest, ReplacesTheFileAndLeavesNothingElse) {
    const std::string path = Path("out.dat");
    Write(path, "old contents that are longer than the new ones\n");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "new\n", &error)) << error;
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"});
    // A new file gets the mode of a newly created file.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(TableFileTest, AFailedReplacementKeepsTheTargetAndRemovesTheTemporaryFile) {
    // The target is a folder: the rename fails after the data were written.
    const std::string folder = Path("target");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder, "data\n", &error));
    EXPECT_EQ(error, "cannot write '" + folder + "' (replacing the file: Is a directory)");
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // A folder that does not exist: nothing can be created.
    const std::string missing = Path("none/out.dat");
    EXPECT_FALSE(WriteFileAtomically(missing, "data\n", &error));
    EXPECT_EQ(error, "cannot write '" + missing +
                         "' (creating a temporary file: No such file or directory)");
}

TEST_F(TableFileTest, AFailedWriteKeepsTheOldFile) {
    // A file size limit makes the write fail part-way (EFBIG).
    const std::string path = Path("out.dat");
    Write(path, "old\n");
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 16;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteFileAtomically(path, std::string(100, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write '" + path + "' (writing: File too large)");
    EXPECT_EQ(Read(path), "old\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"});
}

TEST_F(TableFileTest, ASymbolicLinkIsFollowed) {
    const std::string target = Path("real.dat"), link = Path("link.dat");
    Write(target, "old\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(link, "new\n", &error)) << error;
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(target), "new\n");
}
