#include "setup/Structure.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tessarin {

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
// "," or a ")".  (A counted word never gets here: its "(" must follow.)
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
        assert(false && "a count is followed by its group or an error");
        break;
    case ScanState::kNothing:
        token.kind = nothingKind;
        break;
    }
    return token;
}

StructureToken ErrorToken(std::string message) {
    StructureToken token;
    token.kind = TokenKind::kError;
    token.error = std::move(message);
    return token;
}

// Formats a printf-style message.
template <typename... Values> std::string Message(const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::snprintf(&message[0], message.size() + 1, format, values...);
    return message;
}

// A count and "*" followed by something other than "(" (skipped characters
// aside): "12*0", "3*A", "2*3(0)", "2*", "2*,0".  Read as the words run, the
// count would take in what follows ("2*3(0)" repeating 23 times) or the group
// would never open (repeating nothing): whatever the writer meant, it is not
// that.  The position is that of the "*" minus one, as in the other messages.
StructureToken NoGroupAfterCount(const char* text, size_t star) {
    return ErrorToken(Message("Error: Expect '(' after '*' in %s at position %lld\n", text,
                              static_cast<long long>(star) - 1));
}

// The messages of the limits (Structure.h).
std::string TooDeep(long long position) {
    return Message("Error: Structure nested deeper than %d levels at position %lld\n",
                   kMaxStructureDepth, position);
}

std::string TooManySlabs(size_t limit) {
    return Message("Error: Structure expands to more than %zu slabs\n", limit);
}

// Appends an item to s; text (when given) goes to s.texts.
void AddItem(CStructure& s, CStructureItem::Kind kind, int value, const std::string* text) {
    CStructureItem item;
    item.kind = kind;
    item.value = value;
    if (text != nullptr) {
        item.text = static_cast<int32_t>(s.texts.size());
        s.texts.push_back(*text);
    }
    item.end = static_cast<uint32_t>(s.items.size() + 1);
    s.items.push_back(item);
}

// Parses one level at nesting depth depth into s; position moves to after
// the level's end.  False after an error (the error item is the level's last
// item).
bool ParseLevel(const char* text, size_t& position, int slabCount, int depth, CStructure& s) {
    for (;;) {
        StructureToken token = ReadStructureToken(text, position);
        switch (token.kind) {
        case TokenKind::kIndex:
            if (token.value < 0 || token.value >= slabCount) {
                const std::string message =
                    "Error while parsing structure: Index " + token.word + " out of range\n";
                AddItem(s, CStructureItem::Kind::kError, 0, &message);
                return false;
            }
            AddItem(s, CStructureItem::Kind::kSlab, token.value, nullptr);
            break;
        case TokenKind::kName:
            AddItem(s, CStructureItem::Kind::kName, -1, &token.word);
            break;
        case TokenKind::kGroup: {
            const long long open = static_cast<long long>(position) - 1; // the "("
            if (depth >= kMaxStructureDepth) {
                const std::string message = TooDeep(open);
                AddItem(s, CStructureItem::Kind::kError, 0, &message);
                return false;
            }
            const size_t group = s.items.size();
            AddItem(s, CStructureItem::Kind::kGroup, token.value, nullptr);
            s.items[group].text = static_cast<int32_t>(std::min<long long>(open, INT32_MAX));
            const bool ok = ParseLevel(text, position, slabCount, depth + 1, s);
            s.items[group].end = static_cast<uint32_t>(s.items.size());
            if (!ok) return false;
            break;
        }
        case TokenKind::kSeparator:
            break;
        case TokenKind::kEnd:
            return true;
        case TokenKind::kError:
            AddItem(s, CStructureItem::Kind::kError, 0, &token.error);
            return false;
        }
    }
}

// Accepts everything: reads group contents that a level chose not to walk.
// Reads contents without acting on them; errors go to the level they are in.
class DiscardLevel : public CStructureLevel {
public:
    explicit DiscardLevel(CStructureLevel& reportTo) : m_reportTo(reportTo) {}
    bool Slab(int, int) override { return true; }
    bool Name(const char*, int) override { return true; }
    bool Group(int, CGroupContents& contents) override { return contents.Walk(*this); }
    void Report(const std::string& message) override { m_reportTo.Report(message); }

private:
    CStructureLevel& m_reportTo;
};

// Walk of the items [begin, end) of one level at nesting depth depth.
bool WalkItems(const CStructure& s, uint32_t begin, uint32_t end, int depth,
               CStructureLevel& level) {
    int number = 0;
    for (uint32_t i = begin; i < end; i = s.items[i].end) {
        const CStructureItem& item = s.items[i];
        switch (item.kind) {
        case CStructureItem::Kind::kSlab:
            if (!level.Slab(item.value, number++)) return false;
            break;
        case CStructureItem::Kind::kName:
            if (!level.Name(s.texts[item.text].c_str(), item.value)) return false;
            break;
        case CStructureItem::Kind::kGroup: {
            // A text walked from inside another one starts deeper than 0.
            if (depth >= kMaxStructureDepth) {
                level.Report(TooDeep(item.text));
                return false;
            }
            CGroupContents contents(s, i + 1, item.end, depth + 1);
            if (!level.Group(item.value, contents)) return false;
            if (!contents.Walked()) {
                DiscardLevel discard(level);
                if (!contents.Walk(discard)) return false;
            }
            break;
        }
        case CStructureItem::Kind::kError:
            level.Report(s.texts[item.text]);
            return false;
        }
    }
    return true;
}

// Appends to one list shared by all levels: a group's contents are appended
// in place and then copied count - 1 times behind themselves, so the list is
// the only storage and it is checked against the limit before it grows.  A
// failed group takes its contents out again.
class ExpandLevel : public CStructureLevel {
public:
    // keep false: the contents of a group repeated 0 times, checked but not
    // appended.
    ExpandLevel(std::vector<int>& slabs, bool keep, size_t limit, const MessageHandler& messages)
        : m_slabs(slabs), m_keep(keep), m_limit(limit), m_messages(messages) {}

    bool Slab(int slab, int) override {
        if (!m_keep) return true;
        if (m_slabs.size() >= m_limit) return Refuse(TooManySlabs(m_limit));
        m_slabs.push_back(slab);
        return true;
    }
    bool Name(const char*, int) override {
        return Refuse("Error: Variables are currently not supported in this mode\n");
    }
    bool Group(int count, CGroupContents& contents) override {
        const size_t start = m_slabs.size();
        ExpandLevel inner(m_slabs, m_keep && count > 0, m_limit, m_messages);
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
            return Refuse(TooManySlabs(m_limit));
        }
        m_slabs.reserve(start + n * count);
        for (int r = 1; r < count; ++r)
            for (size_t i = 0; i < n; ++i)
                m_slabs.push_back(m_slabs[start + i]);
        return true;
    }

    void Report(const std::string& message) override { tessarin::Report(m_messages, message); }

private:
    bool Refuse(const std::string& message) {
        Report(message);
        return false;
    }

    std::vector<int>& m_slabs;
    bool m_keep;
    size_t m_limit; // slabs in the whole list at most
    const MessageHandler& m_messages;
};

} // namespace

StructureToken ReadStructureToken(const char* text, size_t& position) {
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
    size_t star = 0; // the "*" of a counted group
    for (;;) {
        const char c = text[p];
        if (IsWordCharacter(c)) {
            if (state == ScanState::kCounted) return NoGroupAfterCount(text, star);
            token.word += c;
            if (token.word.size() == 1) state = IsDigit(c) ? ScanState::kIndex : ScanState::kName;
        } else if (c == '*') {
            if (state != ScanState::kIndex)
                return ErrorToken(Message("Error: Cannot parse number int %s at position %lld\n",
                                          text, static_cast<long long>(p) - 1));
            state = ScanState::kCounted;
            star = p;
        } else if (c == '(') {
            if (state == ScanState::kNothing || state == ScanState::kCounted) {
                token.kind = TokenKind::kGroup;
                token.value = state == ScanState::kNothing ? 1 : LeadingValue(token.word);
                if (token.value > kMaxStructureCount)
                    return ErrorToken(
                        Message("Error: Repetition count at position %lld is above %d\n",
                                static_cast<long long>(p), kMaxStructureCount));
                ++p;
                return token;
            }
            return ErrorToken(Message("Error: Expect '*' in %s at position %lld\n", text,
                                      static_cast<long long>(p) - 1));
        }
        ++p;
        const char next = text[p];
        if (state == ScanState::kCounted && (next == '\0' || next == ',' || next == ')'))
            return NoGroupAfterCount(text, star);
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

CStructure ParseStructure(const char* text, int slabCount) {
    CStructure s;
    size_t position = 0;
    ParseLevel(text, position, slabCount, 0, s);
    return s;
}

void ResolveNames(CStructure& s, const std::function<int(const char* name)>& find) {
    for (CStructureItem& item : s.items)
        if (item.kind == CStructureItem::Kind::kName) item.value = find(s.texts[item.text].c_str());
}

bool CGroupContents::Walk(CStructureLevel& level) {
    assert(!m_walked && "group contents are walked once");
    m_walked = true;
    return WalkItems(m_structure, m_begin, m_end, m_depth, level);
}

bool WalkStructure(const CStructure& s, CStructureLevel& level, int depth) {
    return WalkItems(s, 0, static_cast<uint32_t>(s.items.size()), depth, level);
}

bool WalkStructure(const char* text, int slabCount, CStructureLevel& level) {
    return WalkStructure(ParseStructure(text, slabCount), level);
}

bool ExpandStructure(const CStructure& s, CVector<int>& slabs, const MessageHandler& messages,
                     size_t maxSlabs) {
    std::vector<int> list(slabs.begin(), slabs.end());
    ExpandLevel level(list, true, maxSlabs, messages);
    const bool ok = WalkStructure(s, level);
    for (size_t i = static_cast<size_t>(slabs.size()); i < list.size(); ++i)
        slabs.push_back(list[i]);
    return ok;
}

bool ExpandStructure(const char* text, int slabCount, CVector<int>& slabs,
                     const MessageHandler& messages, size_t maxSlabs) {
    return ExpandStructure(ParseStructure(text, slabCount), slabs, messages, maxSlabs);
}

} // namespace tessarin
