// The memory budget: the setting's syntax, the sizes in messages, and how
// many workspaces a budget holds (at least one, or a refusal with its line
// and std::bad_alloc).
#include "results/MemoryBudget.h"

#include "engine/Model.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

using namespace tessarin;

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The cases show that ParseMemoryLimit takes a positive whole number of bytes. Spaces may surround
// it, and one k, M, G or T suffix in either case multiplies by a power of 1024. Zero, signs,
// fractions, extra letters, inner spaces and sizes beyond size_t are refused.
TEST(MemoryBudget, SettingsAreBytesWithABinarySuffix) {
    const struct {
        const char* text;
        bool ok;
        size_t bytes;
    } cases[] = {
        {"1000000000", true, 1000000000},
        {"512k", true, 512u << 10},
        {" 64 M ", true, 64u << 20},
        {"8G", true, size_t(8) << 30},
        {"2t", true, size_t(2) << 40},
        {"1", true, 1},
        {"0", false, 0},
        {"0G", false, 0},
        {"", false, 0},
        {"G", false, 0},
        {"-1G", false, 0},
        {"1.5G", false, 0},
        {"1GB", false, 0},
        {"12 34", false, 0},
        {"99999999999999999999", false, 0},
        {"20000000T", false, 0}, // beyond 2^64 bytes
    };
    for (const auto& c : cases) {
        // Seeding the output with 7 checks that a refused text leaves it untouched.
        size_t bytes = 7;
        EXPECT_EQ(ParseMemoryLimit(c.text, &bytes), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(bytes, c.ok ? c.bytes : 7) << "'" << c.text << "'";
    }
}

// Each size is shown in the largest binary unit that keeps it at least one, with no trailing
// zeros.
TEST(MemoryBudget, SizesInBinaryUnits) {
    EXPECT_EQ(MemorySizeText(512), "512 B");
    EXPECT_EQ(MemorySizeText(1024), "1 KiB");
    EXPECT_EQ(MemorySizeText(3.5 * 1024 * 1024), "3.5 MiB");
    EXPECT_EQ(MemorySizeText(1536.0 * 1024 * 1024 * 1024), "1.5 TiB");
}

// Only bounds are checked: more than 16 MiB, below SIZE_MAX, and a non-empty description of where
// the figure came from.
TEST(MemoryBudget, TheMachineHasOne) {
    const CMemoryBudget budget = MachineMemoryBudget();
    EXPECT_GT(budget.bytes, size_t(16) << 20);
    EXPECT_LT(budget.bytes, SIZE_MAX);
    EXPECT_FALSE(budget.source.empty());
}

TEST(MemoryBudget, WorkspacesThatFit) {
    CModel model;
    model.lmax = 2;
    model.lattice.N = 1789;
    CMemoryBudget budget;
    budget.bytes = 1000;
    budget.source = "a test";
    // With 1000 bytes, 300-byte workspaces fit three of the four asked for (1000 / 300 = 3).
    // Asking for none still gives one, and a default budget sets no limit. One workspace over the
    // budget gives zero.
    EXPECT_EQ(WorkspacesWithinBudget(100, 4, budget), 4);
    EXPECT_EQ(WorkspacesWithinBudget(300, 4, budget), 3);
    EXPECT_EQ(WorkspacesWithinBudget(999, 4, budget), 1);
    EXPECT_EQ(WorkspacesWithinBudget(1000, 1, budget), 1);
    EXPECT_EQ(WorkspacesWithinBudget(1, 0, budget), 1);
    EXPECT_EQ(WorkspacesWithinBudget(size_t(1) << 40, 8, CMemoryBudget()), 8);
    EXPECT_EQ(WorkspacesWithinBudget(1001, 4, budget), 0);
    // The refusal line names the caller, the model's beam count and LMAX, both sizes as
    // MemorySizeText writes them, and the budget's source.
    EXPECT_EQ(OverBudgetMessage(1001, budget, model, "vovu.Scatter"),
              "Error: vovu.Scatter with 1789 beams (LMAX 2) needs about 1001 B for one "
              "calculation, more than the 1000 B of memory it may use (a test)\n");
}
