// The runner's thread-count setting: TESSARIN_THREADS sets the default of
// vovu.SetThreads, and a malformed value stops the program before the
// script runs.
#include "script/Runner.h"
#include "setup/CSimulation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

namespace {

// Writes the script to a temporary file and removes it at the end.
class CTempScript {
public:
    explicit CTempScript(const char* text) {
        char name[] = "/tmp/tessarin_runner_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            m_path = name;
            FILE* f = fdopen(fd, "w");
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    ~CTempScript() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

} // namespace

TEST(Runner, ThreadCountFromTheEnvironment) {
    const int cores = std::thread::hardware_concurrency() > 0
                          ? static_cast<int>(std::thread::hardware_concurrency())
                          : 1;
    struct Case {
        const char* value; // null: unset
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {nullptr, 0, std::to_string(cores) + "\n", ""},
        {"0", 0, std::to_string(cores) + "\n", ""},
        {"3", 0, "3\n", ""},
        {" 256 ", 0, "256\n", ""},
        {"257", 1, "", "Error: TESSARIN_THREADS must be a whole number from 0 to 256, got '257'\n"},
        {"two", 1, "", "Error: TESSARIN_THREADS must be a whole number from 0 to 256, got 'two'\n"},
        {"", 1, "", "Error: TESSARIN_THREADS must be a whole number from 0 to 256, got ''\n"},
    };
    CTempScript script("print(vovu.GetThreads())\n");
    ASSERT_STRNE(script.Path(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("TESSARIN_THREADS", c.value, 1);
        else
            unsetenv("TESSARIN_THREADS");
        CSimulation simulation;
        simulation.LMAX = 1;
        simulation.RefillCoefficientTable();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunScript(script.Path(), simulation);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
    unsetenv("TESSARIN_THREADS");
}

// TESSARIN_MEMORY_LIMIT replaces the machine's memory as the budget of the
// calculations; a malformed value stops the program before the script runs.
TEST(Runner, MemoryLimitFromTheEnvironment) {
    struct Case {
        const char* value; // null: unset
        int status;
        std::string out, err;
    };
    const std::string refused =
        "Error: vovu.Scatter with 21 beams (LMAX 1) needs about <size> for one calculation, more "
        "than the 1 MiB of memory it may use (TESSARIN_MEMORY_LIMIT)\n";
    const std::string malformed = "Error: TESSARIN_MEMORY_LIMIT must be a whole number of bytes > "
                                  "0 with an optional suffix K, M, G or T, got '";
    const Case cases[] = {
        {nullptr, 0, "true\n", ""},
        {"64M", 0, "true\n", ""},
        {" 1 g ", 0, "true\n", ""},
        {"1M", 0, "false\tout of memory\n", refused},
        {"1048576", 0, "false\tout of memory\n", refused},
        {"0", 1, "", malformed + "0'\n"},
        {"12X", 1, "", malformed + "12X'\n"},
        {"-5M", 1, "", malformed + "-5M'\n"},
        {"99999999999999999999", 1, "", malformed + "99999999999999999999'\n"},
        {"", 1, "", malformed + "'\n"},
    };
    CTempScript script("vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3) vovu.rl.SetRadius(5)\n"
                       "vovu.light.SetEnergy(8000) vovu.slab.AddSlabs(1, 3)\n"
                       "vovu.slab.SetStructure('0') print(pcall(vovu.Scatter))\n");
    ASSERT_STRNE(script.Path(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("TESSARIN_MEMORY_LIMIT", c.value, 1);
        else
            unsetenv("TESSARIN_MEMORY_LIMIT");
        CSimulation simulation;
        simulation.LMAX = 1;
        simulation.RefillCoefficientTable();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunScript(script.Path(), simulation);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        // The estimate itself is tested against the bytes allocated
        // (tests/unit/allocations).
        const std::string err =
            std::regex_replace(testing::internal::GetCapturedStderr(),
                               std::regex("about [0-9.]+ [KMG]iB"), "about <size>");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
    unsetenv("TESSARIN_MEMORY_LIMIT");
}
