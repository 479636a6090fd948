#include "setup/Structure.h"

#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <cassert>
#include <climits>
#include <cstdio>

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

StructureToken ErrorToken() {
    StructureToken token;
    token.kind = TokenKind::kError;
    return token;
}

// Bool-returning walk of one level; position moves to after the level's end.
bool WalkLevel(const char* text, int& position, int slabCount, CStructureLevel& level);

// Accepts everything: reads group contents that a level chose not to walk.
class DiscardLevel : public CStructureLevel {
public:
    bool Slab(int, int) override { return true; }
    bool Name(const char*) override { return true; }
    bool Group(int, CGroupContents& contents) override { return contents.Walk(*this); }
};

bool WalkLevel(const char* text, int& position, int slabCount, CStructureLevel& level) {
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
            CGroupContents contents(text, position, slabCount);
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

class ExpandLevel : public CStructureLevel {
public:
    explicit ExpandLevel(CVector<int>& slabs) : m_slabs(slabs) {}

    bool Slab(int slab, int) override {
        m_slabs.push_back(slab);
        return true;
    }
    bool Name(const char*) override {
        std::fprintf(stderr, "Error: Variables are currently not supported in this mode");
        return false;
    }
    bool Group(int count, CGroupContents& contents) override {
        CVector<int> group;
        ExpandLevel inner(group);
        if (!contents.Walk(inner)) return false;
        for (int r = 0; r < count; ++r)
            for (int slab : group)
                m_slabs.push_back(slab);
        return true;
    }

private:
    CVector<int>& m_slabs;
};

class AverageLevel : public CStructureLevel {
public:
    AverageLevel(const CSimulation& sim, const AtomForwardValue& value, CVector<int>& chain)
        : m_sim(sim), m_value(value), m_chain(chain) {}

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
        m_chain.push_back(n);
        bool ok = WalkStructure(TextOf(m_sim.layers[n].structure), m_sim.slabs.size(), *this);
        m_chain.erase_last();
        return ok;
    }
    bool Group(int count, CGroupContents& contents) override {
        AverageLevel inner(m_sim, m_value, m_chain);
        if (!contents.Walk(inner)) return false;
        sum += inner.sum * static_cast<double>(count);
        thickness += inner.thickness * count;
        return true;
    }

private:
    const CSimulation& m_sim;
    const AtomForwardValue& m_value;
    CVector<int>& m_chain; // named entries being averaged, outermost first
};

} // namespace

StructureToken NextStructureToken(const char* text, int& position) {
    StructureToken token;
    int& p = position;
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
                std::fprintf(stderr, "Error: Cannot parse number int %s at position %i\n", text,
                             p - 1);
                return ErrorToken();
            }
            state = ScanState::kCounted;
        } else if (c == '(') {
            if (state == ScanState::kNothing || state == ScanState::kCounted) {
                ++p;
                token.kind = TokenKind::kGroup;
                token.value = state == ScanState::kNothing ? 1 : LeadingValue(token.word);
                return token;
            }
            std::fprintf(stderr, "Error: Expect '*' in %s at position %i\n", text, p - 1);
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
    return WalkLevel(m_text, m_position, m_slabCount, level);
}

bool WalkStructure(const char* text, int slabCount, CStructureLevel& level) {
    int position = 0;
    return WalkLevel(text, position, slabCount, level);
}

bool ExpandStructure(const char* text, int slabCount, CVector<int>& slabs) {
    ExpandLevel level(slabs);
    return WalkStructure(text, slabCount, level);
}

bool AverageStructure(const CSimulation& sim, const char* text, const AtomForwardValue& value,
                      Complex& sum, double& thickness) {
    CVector<int> chain;
    AverageLevel level(sim, value, chain);
    bool ok = WalkStructure(text, sim.slabs.size(), level);
    sum = level.sum;
    thickness = level.thickness;
    return ok;
}
