#include "setup/Structure.h"

#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool IsWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at the start of word (up to its first non-digit),
// saturated at INT_MAX.
int LeadingValue(const std::string& word) {
    long long value = 0;
    for (char c : word) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// What has been read of the current word.
enum class ScanState { kNothing, kIndex, kName, kCounted };

// The token a scan ends with when the word stops at the end of the text, a
// "," or a ")".  A count whose "(" never comes is a group repeated 0 times.
StructureToken StateToken(ScanState state, StructureToken token, TokenKind nothingKind) {
    switch (state) {
    case ScanState::kIndex:
        token.kind = TokenKind::kIndex;
        token.value = LeadingValue(token.word);
        break;
    case ScanState::kName:
        token.kind = TokenKind::kName;
        break;
    case ScanState::kCounted:
        token.kind = TokenKind::kGroup;
        token.value = 0;
        break;
    case ScanState::kNothing:
        token.kind = nothingKind;
        break;
    }
    return token;
}

// The messages of the limits (Structure.h).
bool TooDeep(size_t position) {
    std::fprintf(stderr, "Error: Structure nested deeper than %d levels at position %lld\n",
                 kMaxStructureDepth, static_cast<long long>(position));
    return false;
}

bool TooManySlabs(size_t limit) {
    std::fprintf(stderr, "Error: Structure expands to more than %zu slabs\n", limit);
    return false;
}

StructureToken ErrorToken() {
    StructureToken token;
    token.kind = TokenKind::kError;
    return token;
}

// Bool-returning walk of one level at nesting depth depth; position moves to
// after the level's end.
bool WalkLevel(const char* text, size_t& position, int slabCount, int depth,
               CStructureLevel& level);

// Accepts everything: reads group contents that a level chose not to walk.
class DiscardLevel : public CStructureLevel {
public:
    bool Slab(int, int) override { return true; }
    bool Name(const char*) override { return true; }
    bool Group(int, CGroupContents& contents) override { return contents.Walk(*this); }
};

bool WalkLevel(const char* text, size_t& position, int slabCount, int depth,
               CStructureLevel& level) {
    int number = 0;
    for (;;) {
        StructureToken token = NextStructureToken(text, position);
        switch (token.kind) {
        case TokenKind::kIndex:
            if (token.value < 0 || token.value >= slabCount) {
                std::fprintf(stderr, "Error while parsing structure: Index %s out of range\n",
                             token.word.c_str());
                return false;
            }
            if (!level.Slab(token.value, number++)) return false;
            break;
        case TokenKind::kName:
            if (!level.Name(token.word.c_str())) return false;
            break;
        case TokenKind::kGroup: {
            if (depth >= kMaxStructureDepth) return TooDeep(position - 1);
            CGroupContents contents(text, position, slabCount, depth + 1);
            if (!level.Group(token.value, contents)) return false;
            if (!contents.Walked()) {
                DiscardLevel discard;
                if (!contents.Walk(discard)) return false;
            }
            break;
        }
        case TokenKind::kSeparator:
            break;
        case TokenKind::kEnd:
            return true;
        case TokenKind::kError:
            return false;
        }
    }
}

// Appends to one list shared by all levels: a group's contents are appended
// in place and then copied count - 1 times behind themselves, so the list is
// the only storage and it is checked against kMaxExpandedSlabs before it
// grows.  A failed group takes its contents out again.
class ExpandLevel : public CStructureLevel {
public:
    // keep false: the contents of a group repeated 0 times, checked but not
    // appended.
    ExpandLevel(std::vector<int>& slabs, bool keep, size_t limit)
        : m_slabs(slabs), m_keep(keep), m_limit(limit) {}

    bool Slab(int slab, int) override {
        if (!m_keep) return true;
        if (m_slabs.size() >= m_limit) return TooManySlabs(m_limit);
        m_slabs.push_back(slab);
        return true;
    }
    bool Name(const char*) override {
        std::fprintf(stderr, "Error: Variables are currently not supported in this mode");
        return false;
    }
    bool Group(int count, CGroupContents& contents) override {
        const size_t start = m_slabs.size();
        ExpandLevel inner(m_slabs, m_keep && count > 0, m_limit);
        if (!contents.Walk(inner)) {
            m_slabs.resize(start);
            return false;
        }
        const size_t n = m_slabs.size() - start;
        if (count <= 0 || n == 0) {
            m_slabs.resize(start);
            return true;
        }
        if (static_cast<uint64_t>(n) * static_cast<uint64_t>(count) >
            static_cast<uint64_t>(m_limit - start)) {
            m_slabs.resize(start);
            return TooManySlabs(m_limit);
        }
        m_slabs.reserve(start + n * count);
        for (int r = 1; r < count; ++r)
            for (size_t i = 0; i < n; ++i)
                m_slabs.push_back(m_slabs[start + i]);
        return true;
    }

private:
    std::vector<int>& m_slabs;
    bool m_keep;
    size_t m_limit; // slabs in the whole list at most
};

class AverageLevel : public CStructureLevel {
public:
    AverageLevel(const CSimulation& sim, const AtomForwardValue& value, CVector<int>& chain,
                 int depth)
        : m_sim(sim), m_value(value), m_chain(chain), m_depth(depth) {}

    Complex sum;            // electrons
    double thickness = 0.0; // Angstrom

    bool Slab(int slab, int) override {
        const CSlab& s = m_sim.slabs[slab];
        for (int a = 0; a < s.atoms.size(); ++a)
            sum += m_value(s.atoms[a]);
        thickness += s.thickness;
        return true;
    }
    bool Name(const char* name) override {
        int n = FindLayer(m_sim, name);
        if (n < 0) {
            std::fprintf(stderr, "Error: Variable %s not found\n", name);
            return false;
        }
        if (m_sim.layers[n].kind != kLayerCrystal) {
            std::fprintf(stderr, "Error: Building homogeneous slabs by using homogeneous slabs is "
                                 "not supported yet.\n");
            return false;
        }
        for (int open : m_chain)
            if (open == n) {
                std::fprintf(stderr, "Error: Variable %s contains itself\n", name);
                return false;
            }
        // The entry's text continues this level, one nesting step deeper.
        if (m_depth + 1 >= kMaxStructureDepth) {
            std::fprintf(stderr, "Error: Structure nested deeper than %d levels in variable %s\n",
                         kMaxStructureDepth, name);
            return false;
        }
        m_chain.push_back(n);
        ++m_depth;
        bool ok =
            WalkStructure(TextOf(m_sim.layers[n].structure), m_sim.slabs.size(), *this, m_depth);
        --m_depth;
        m_chain.erase_last();
        return ok;
    }
    bool Group(int count, CGroupContents& contents) override {
        AverageLevel inner(m_sim, m_value, m_chain, contents.Depth());
        if (!contents.Walk(inner)) return false;
        sum += inner.sum * static_cast<double>(count);
        thickness += inner.thickness * count;
        return true;
    }

private:
    const CSimulation& m_sim;
    const AtomForwardValue& m_value;
    CVector<int>& m_chain; // named entries being averaged, outermost first
    int m_depth;           // nesting depth of the text being walked
};

} // namespace

StructureToken NextStructureToken(const char* text, size_t& position) {
    StructureToken token;
    size_t& p = position;
    if (text[p] == '\0') return token;
    if (text[p] == ',') {
        ++p;
        token.kind = TokenKind::kSeparator;
        return token;
    }
    if (text[p] == ')') {
        ++p;
        return token;
    }
    ScanState state = ScanState::kNothing;
    for (;;) {
        const char c = text[p];
        if (IsWordCharacter(c)) {
            token.word += c;
            if (token.word.size() == 1) state = IsDigit(c) ? ScanState::kIndex : ScanState::kName;
        } else if (c == '*') {
            if (state != ScanState::kIndex) {
                std::fprintf(stderr, "Error: Cannot parse number int %s at position %lld\n", text,
                             static_cast<long long>(p) - 1);
                return ErrorToken();
            }
            state = ScanState::kCounted;
        } else if (c == '(') {
            if (state == ScanState::kNothing || state == ScanState::kCounted) {
                token.kind = TokenKind::kGroup;
                token.value = state == ScanState::kNothing ? 1 : LeadingValue(token.word);
                if (token.value > kMaxStructureCount) {
                    std::fprintf(stderr, "Error: Repetition count at position %lld is above %d\n",
                                 static_cast<long long>(p), kMaxStructureCount);
                    return ErrorToken();
                }
                ++p;
                return token;
            }
            std::fprintf(stderr, "Error: Expect '*' in %s at position %lld\n", text,
                         static_cast<long long>(p) - 1);
            return ErrorToken();
        }
        ++p;
        const char next = text[p];
        if (next == '\0') return StateToken(state, token, TokenKind::kEnd);
        if (next == ',') {
            ++p;
            return StateToken(state, token, TokenKind::kSeparator);
        }
        if (next == ')') {
            // The ")" stays for the caller's level, except when nothing was read.
            if (state == ScanState::kNothing) ++p;
            return StateToken(state, token, TokenKind::kEnd);
        }
    }
}

bool CGroupContents::Walk(CStructureLevel& level) {
    assert(!m_walked && "group contents are walked once");
    m_walked = true;
    return WalkLevel(m_text, m_position, m_slabCount, m_depth, level);
}

bool WalkStructure(const char* text, int slabCount, CStructureLevel& level, int depth) {
    size_t position = 0;
    return WalkLevel(text, position, slabCount, depth, level);
}

bool ExpandStructure(const char* text, int slabCount, CVector<int>& slabs, size_t maxSlabs) {
    std::vector<int> list(slabs.begin(), slabs.end());
    ExpandLevel level(list, true, maxSlabs);
    const bool ok = WalkStructure(text, slabCount, level);
    for (size_t i = static_cast<size_t>(slabs.size()); i < list.size(); ++i)
        slabs.push_back(list[i]);
    return ok;
}

bool AverageStructure(const CSimulation& sim, const char* text, const AtomForwardValue& value,
                      Complex& sum, double& thickness) {
    CVector<int> chain;
    AverageLevel level(sim, value, chain, 0);
    bool ok = WalkStructure(text, sim.slabs.size(), level);
    sum = level.sum;
    thickness = level.thickness;
    return ok;
}
