// The runner's thread-count setting: TESSARIN_THREADS sets the default of
// vovu.SetThreads, and a malformed value stops the program before the
// script runs.
#include "script/Runner.h"
#include "setup/CSimulation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
