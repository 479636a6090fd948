// Structure texts: the tokenizer over the whole text, then the expansion and
// a walk that only counts, for a slab count taken from the first byte.  The
// text ends at its first NUL, as every structure text does.
#include "setup/Structure.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tessarin;

namespace {

// Every message a walk reports is a line of text.
void CheckMessage(const std::string& message) {
    if (message.empty() || message.back() != '\n') std::abort();
}

// Counts what the walk hands over and walks every group.
class CountLevel : public CStructureLevel {
public:
    long long items = 0;
    bool Slab(int, int) override {
        ++items;
        return true;
    }
    bool Name(const char*, int) override {
        ++items;
        return true;
    }
    bool Group(int count, CGroupContents& contents) override {
        if (count < 0 || count > kMaxStructureCount) std::abort();
        if (contents.Depth() > kMaxStructureDepth) std::abort();
        CountLevel inner;
        return contents.Walk(inner);
    }
    void Report(const std::string& message) override { CheckMessage(message); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int slabCount = data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* t = text.c_str();

    size_t position = 0;
    const size_t length = std::char_traits<char>::length(t);
    for (size_t steps = 0; steps <= length + 1; ++steps) {
        const StructureToken token = ReadStructureToken(t, position);
        if (position > length) std::abort();
        if (token.kind == TokenKind::kError) break;
        if (token.kind == TokenKind::kEnd && t[position] == '\0') break;
    }

    // The expansion with a small limit (the same code; the program's limit
    // would make every input that reaches it cost a million copies), then
    // the walk, which never expands.
    constexpr size_t kFuzzSlabLimit = 1000;
    CVector<int> slabs;
    if (ExpandStructure(t, slabCount, slabs, CheckMessage, kFuzzSlabLimit)) {
        for (int slab : slabs)
            if (slab < 0 || slab >= slabCount) std::abort();
    }
    if (static_cast<size_t>(slabs.size()) > kFuzzSlabLimit) std::abort();

    CountLevel level;
    WalkStructure(t, slabCount, level);
    return 0;
}
