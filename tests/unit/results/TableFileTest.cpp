/*
 * Tests of FormatTable's column layout and of WriteFileAtomically, which replaces a file through a
 * temporary file in the same folder. The fixture gives each test a fresh folder and lists its
 * entries, so tests can check that no temporary file was left behind. It removes everything
 * afterwards. The cases cover a replacement and the new file's mode, failures at rename, creation
 * and write with their exact error texts, symbolic links to existing and not yet existing targets,
 * and the refusal of pipes, sockets and link loops.
 */
#include "results/TableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tessarin;

namespace {

// A fresh folder per test, removed with everything in it afterwards.
class TableFileTest : public ::testing::Test {
protected:
    // mkdtemp fills in the trailing XXXXXX in place, so the string's own buffer is passed to it.
    void SetUp() override {
        m_dir = ::testing::TempDir() + "table_XXXXXX";
        ASSERT_NE(mkdtemp(&m_dir[0]), nullptr);
    }
    void TearDown() override {
        // std::remove deletes the links themselves rather than their targets. It also deletes an
        // empty folder such as the one a test makes as a target, which lets the final rmdir
        // succeed.
        for (const std::string& name : Entries())
            std::remove((m_dir + "/" + name).c_str());
        rmdir(m_dir.c_str());
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(m_dir.c_str());
        // readdir returns null at the end of the folder. The entries come in no set order, so
        // tests that expect several of them sort first.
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

    // The temporary stream is closed, and its data flushed, before the statement ends.
    static void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }

private:
    std::string m_dir;
};

} // namespace

// Each column is right-aligned to the width of its longest value or name, plus two spaces. The
// header's # takes the first character of the first column's padding. The last case shows at most
// nine significant digits.
TEST(TableFormat, ColumnsAreRightAlignedUnderTheirNames) {
    const std::vector<std::vector<double>> columns = {{0.5, 12.25}, {-1e-12, 3}};
    const std::string text = FormatTable("", {"x", "intensity"}, columns);
    EXPECT_EQ(text, "#     x  intensity\n"
                    "    0.5     -1e-12\n"
                    "  12.25          3\n");
    // Without names: the header as given, a line end added.
    EXPECT_EQ(FormatTable("# x y", {}, columns), "# x y\n    0.5  -1e-12\n  12.25       3\n");
    // A header that already ends with a line end does not get a second one.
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
    // The data reach the temporary file before the rename over the folder fails. The temporary
    // file must be gone and the folder unchanged, and the error names the step followed by the
    // system's text.
    EXPECT_FALSE(WriteFileAtomically(folder, "data\n", &error));
    EXPECT_EQ(error, "cannot write '" + folder + "' (replacing the file: Is a directory)");
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // A folder that does not exist: nothing can be created.
    const std::string missing = Path("none/out.dat");
    // The same error string is reused: the check shows that a failure replaces its contents rather
    // than appending.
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
    // A 16-byte limit makes the 100-byte write fail part-way. SIGXFSZ is ignored so that exceeding
    // the limit returns EFBIG instead of ending the process.
    small.rlim_cur = 16;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteFileAtomically(path, std::string(100, 'x'), &error);
    // The limit and the signal handler are restored before any check, so later tests run without
    // them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write '" + path + "' (writing: File too large)");
    EXPECT_EQ(Read(path), "old\n");
    // The old contents survive, and only the target remains in the folder.
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"});
}

TEST_F(TableFileTest, ASymbolicLinkIsFollowed) {
    const std::string target = Path("real.dat"), link = Path("link.dat");
    Write(target, "old\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(link, "new\n", &error)) << error;
    struct stat info;
    // lstat inspects the link itself: it must still be a link, while its target holds the new
    // contents.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(target), "new\n");
}

// A link whose target does not exist yet is followed, through a chain of
// links, and the target is created; relative targets count from the link's
// folder.  The links stay links.
TEST_F(TableFileTest, ADanglingLinkCreatesItsTarget) {
    const std::string first = Path("first.dat"), second = Path("second.dat");
    // The first link's target is relative and resolved from the link's folder. The second leads to
    // a file that does not exist yet.
    ASSERT_EQ(symlink("second.dat", first.c_str()), 0);
    ASSERT_EQ(symlink(Path("made.dat").c_str(), second.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(first, "new\n", &error)) << error;
    for (const std::string& link : {first, second}) {
        struct stat info;
        ASSERT_EQ(lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    }
    EXPECT_EQ(Read(Path("made.dat")), "new\n");
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"first.dat", "made.dat", "second.dat"}));
}

// Named pipes and sockets (like devices such as /dev/null) are never
// replaced by a file, also when a link leads to them: refused before
// anything is written, and left as they are.  A loop of links is refused as
// the system refuses it.
TEST_F(TableFileTest, OnlyRegularFilesAreReplaced) {
    const std::string fifo = Path("pipe"), socketPath = Path("socket");
    const std::string link = Path("to_pipe"), loop = Path("loop");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Binding a Unix stream socket creates a socket file at the path. The length check keeps
    // strcpy within sun_path.
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    // The link points at itself, so following it fails with too many levels of links.
    ASSERT_EQ(symlink("loop", loop.c_str()), 0);
    const struct {
        std::string path;
        std::string message;
        // kind checks the type that lstat reports after the refused call, so each path keeps its
        // original type.
        bool (*kind)(mode_t);
    } cases[] = {
        {fifo,
         "cannot write '" + fifo +
             "' (it is a named pipe, not a regular file: only regular files are replaced)",
         [](mode_t m) { return S_ISFIFO(m); }},
        {socketPath,
         "cannot write '" + socketPath +
             "' (it is a socket, not a regular file: only regular files are replaced)",
         [](mode_t m) { return S_ISSOCK(m); }},
        {link,
         "cannot write '" + link + "' (its target '" + fifo +
             "' is a named pipe, not a regular file: only regular files are replaced)",
         [](mode_t m) { return S_ISLNK(m); }},
        {loop,
         "cannot write '" + loop +
             "' (following the symbolic link: Too many levels of symbolic links)",
         [](mode_t m) { return S_ISLNK(m); }},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.path, "data\n", &error));
        EXPECT_EQ(error, c.message);
        struct stat info;
        ASSERT_EQ(lstat(c.path.c_str(), &info), 0);
        EXPECT_TRUE(c.kind(info.st_mode)) << c.path;
    }
    // Closing the socket leaves its file in place; TearDown removes it.
    close(server);
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    // Only the four entries the test made remain, so no refused call left a temporary file.
    EXPECT_EQ(entries, (std::vector<std::string>{"loop", "pipe", "socket", "to_pipe"}));
}
