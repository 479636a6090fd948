// Structure expressions: the little language of the film structure string
// and of the named layers' structure texts.
//
//   text  := item { [","] item }        e.g.  0,1,20*(2,3),SUB
//   item  := index | name | [count "*"] "(" text ")"
//
// Words are made of 0-9, A-Z, a-z and "_"; a word starting with a digit is a
// slab index (its value is the decimal number at its start), any other word
// names an entry of the named layer list.  Every other character (blanks,
// signs, dots) is skipped without ending a word, so "1 2" is the index 12.
// A ")" ends the current group and, at the outermost level, the whole text;
// a group still open at the end of the text is closed there.  The "*" of a
// count must be followed by the group's "(" (skipped characters between them
// aside): "12*0", "3*A", "2*3(0)" and "2*,0" are errors, not a count taking in
// the next word or a group that never opens.
//
// A text is parsed once (ParseStructure) into a tree of items; the frozen
// model of a calculation holds the parsed film and named texts with their
// names resolved.  A syntax error or a slab index out of range ends the
// parse with an error item that carries the message: the message is written
// when an evaluation reaches the item, so every evaluation reports exactly
// what, and where, a walk over the text itself would report.
//
// Limits, checked before anything is allocated for what they bound:
//   - groups (and named entries inside an averaged text) nest at most
//     kMaxStructureDepth deep: "Error: Structure nested deeper than %d levels
//     at position %lld\n", or "... levels in variable %s\n" when a named
//     entry inside an averaged text is the level too many;
//   - a repetition count is at most kMaxStructureCount: "Error: Repetition
//     count at position %lld is above %d\n";
//   - an expansion holds at most kMaxExpandedSlabs slabs: "Error: Structure
//     expands to more than %d slabs\n".
// Positions and lengths are size_t: a text may be longer than an int counts.
// The script API refuses texts longer than kMaxStructureLength and texts
// holding a NUL character.
//
// One walk (WalkStructure) serves every evaluation: the expansion into a flat
// slab list, the averaging into a homogeneous medium and the building of
// scattering matrices.  Each plugs in its own actions as a CStructureLevel.
// An error's message is reported where it is found (to the level's Report,
// which hands it to the caller's MessageHandler, base/Messages.h) and the
// whole evaluation is abandoned: every call returns false up to the caller,
// which decides what to do with what was done before the error.  Nothing is
// printed.
#pragma once

#include "base/CVector.h"
#include "base/Complex.h"
#include "base/Messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

constexpr int kMaxStructureLength = 16777216;  // characters of a text given by a script
constexpr int kMaxStructureDepth = 200;        // nested groups and named entries
constexpr int kMaxStructureCount = 1000000000; // repetitions of one group
constexpr int kMaxExpandedSlabs = 1000000;     // slabs in an expanded structure

enum class TokenKind { kIndex, kName, kGroup, kEnd, kSeparator, kError };

struct StructureToken {
    TokenKind kind = TokenKind::kEnd;
    std::string word;  // the word as read (index, name, and the count of a counted group)
    int value = 0;     // index: the slab index (saturated at INT_MAX); group: the count
    std::string error; // kError: the message (with its line end)
};

// Reads one token of text starting at position and advances position past
// it.  A syntax error gives kError with its message in token.error ("Error:
// Cannot parse number int %s at position %i\n" for a "*" not after a count,
// "Error: Expect '*' in %s at position %i\n" for a "(" after an index or a
// name, "Error: Expect '(' after '*' in %s at position %i\n" for a "*" whose
// next character that is not skipped is not "(", each with the whole text and
// the offending character's index minus one, the offending character of the
// last being the "*"), as does a count above kMaxStructureCount.  text ends
// at its first NUL.  Writes nothing.
StructureToken ReadStructureToken(const char* text, size_t& position);

// One item of a parsed text, 16 bytes: a parsed text costs at most about
// eight times the characters of the text, whatever its shape.
struct CStructureItem {
    enum class Kind : uint8_t { kSlab, kName, kGroup, kError };
    Kind kind = Kind::kError;
    int32_t value = 0; // slab: index; group: count (>= 0); name: entry or -1
    int32_t text = -1; // name, error: the name or message in CStructure::texts;
                       // group: the position of its "("
    uint32_t end = 0;  // one past the item's last content item (group); else the next item
};

// A parsed structure text: its items in text order, each group followed by
// its contents.  An error item ends every level it is in: nothing follows
// it.
class CStructure {
public:
    std::vector<CStructureItem> items;
    std::vector<std::string> texts; // names and messages
};

// Parses text against a slab list of slabCount slabs.  Names are left
// unresolved (entry -1).  Groups nested deeper than kMaxStructureDepth end
// the parse with an error item, so the parse never recurses further.
CStructure ParseStructure(const char* text, int slabCount);

// Sets the entry of every name item of s to find(name): the index of the
// named layer it denotes, or -1.
void ResolveNames(CStructure& s, const std::function<int(const char* name)>& find);

class CStructureLevel;

// The contents of one group, handed to CStructureLevel::Group.
class CGroupContents {
public:
    CGroupContents(const CStructure& s, uint32_t begin, uint32_t end, int depth)
        : m_structure(s), m_begin(begin), m_end(end), m_depth(depth) {}
    // Walks the contents into level (the group's own level, with its own slab
    // numbering from 0).  Once only; false after an error.
    bool Walk(CStructureLevel& level);
    bool Walked() const { return m_walked; }
    // Nesting depth of the contents (the whole text is at depth 0).
    int Depth() const { return m_depth; }

private:
    const CStructure& m_structure;
    uint32_t m_begin;
    uint32_t m_end;
    int m_depth;
    bool m_walked = false;
};

// The actions of one level of an expression (the whole text, one group, or
// the text of a named entry).  Each returns false after reporting its own
// error message, which abandons the evaluation.
class CStructureLevel {
public:
    virtual ~CStructureLevel() = default;
    // A slab index, already checked against the slab list.  number counts the
    // slab tokens of this level from 0 in text order.
    virtual bool Slab(int slab, int number) = 0;
    // A name token with the entry it was resolved to (-1 when it denotes
    // none, or was not resolved); what a name means is the level's choice.
    virtual bool Name(const char* name, int entry) = 0;
    // A group repeated count times (count >= 0).  The level calls
    // contents.Walk with a level of its own making and folds the result in.
    // Contents the level does not walk are still read (and checked) by the
    // walk, then dropped.
    virtual bool Group(int count, CGroupContents& contents) = 0;
    // Takes the message of an error the walk found (text with its line end).
    virtual void Report(const std::string& message) = 0;
};

// Walks the parsed text from its start to its end into level.  An error
// item has its message reported to the level (a slab index outside 0 to
// slabCount-1: "Error while parsing structure: Index %s out of range\n" with
// the word).  Returns false after any error.  depth is the nesting depth the
// text starts at: 0 for a whole text, more for the text of a named entry
// walked from inside another one; a group that would open beyond
// kMaxStructureDepth is the depth error.
bool WalkStructure(const CStructure& s, CStructureLevel& level, int depth = 0);

// Parses text (names unresolved) and walks it.
bool WalkStructure(const char* text, int slabCount, CStructureLevel& level);

// Expands the parsed text into the flat list of slab indices, front first,
// appended to slabs.  A name is an error here ("Error: Variables are
// currently not supported in this mode").  Error messages go to messages.
// More than maxSlabs slabs are refused before they are appended.  Returns
// false after an error; slabs then holds what was appended before it.
// maxSlabs replaces the limit where a caller needs a smaller one (the fuzz
// target, which would otherwise spend its time copying a million slabs).
bool ExpandStructure(const CStructure& s, CVector<int>& slabs, const MessageHandler& messages,
                     size_t maxSlabs = kMaxExpandedSlabs);
bool ExpandStructure(const char* text, int slabCount, CVector<int>& slabs,
                     const MessageHandler& messages, size_t maxSlabs = kMaxExpandedSlabs);

} // namespace tessarin
