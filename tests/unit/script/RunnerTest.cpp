// The runner's settings from the environment: TESSARIN_THREADS sets the
// default of vovu.SetThreads, TESSARIN_MEMORY_LIMIT the memory budget of the
// calculations; a malformed value stops the program before the script runs.
#include "script/Runner.h"
#include "setup/CSimulation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

using namespace tessarin;
using namespace tessarin::lua;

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

// The status and the two streams of a run of the script with the
// environment variable `name` set to `value` (null: unset).
struct CRun {
    int status;
    std::string out, err;
};
CRun RunWith(const CTempScript& script, const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
    CSimulation simulation;
    simulation.LMAX = 1;
    simulation.RefillCoefficientTable();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CRun run;
    run.status = RunScript(script.Path(), simulation);
    std::fflush(stdout);
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    unsetenv(name);
    return run;
}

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
        const CRun run = RunWith(script, "TESSARIN_THREADS", c.value);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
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
        const CRun run = RunWith(script, "TESSARIN_MEMORY_LIMIT", c.value);
        // The estimate itself is tested against the bytes allocated
        // (tests/unit/allocations).
        const std::string err =
            std::regex_replace(run.err, std::regex("about [0-9.]+ [KMG]iB"), "about <size>");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(err, c.err);
    }
}
