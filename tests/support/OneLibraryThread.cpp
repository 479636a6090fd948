// Every test program runs OpenBLAS on one thread, as the program does (its
// main calls UseOneLibraryThread): linked into each GoogleTest executable.
#include "base/LinearAlgebraLibrary.h"

#include <gtest/gtest.h>

namespace {

class COneLibraryThread : public testing::Environment {
public:
    void SetUp() override { tessarin::UseOneLibraryThread(); }
};

const testing::Environment* const g_oneLibraryThread =
    testing::AddGlobalTestEnvironment(new COneLibraryThread);

} // namespace
