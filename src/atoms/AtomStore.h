// What the atom API keeps for the whole run: the factor cache, the counters
// that name its records, and ownership of every atom model and optical-
// constant table a script created (scripts and slabs hold plain pointers;
// all are freed when the process ends).
#pragma once

#include "atoms/CAtom.h"
#include "atoms/FactorTable.h"

#include <unordered_set>

namespace tessarin {

// The families of cache keys, one counter each.
enum AtomKeyFamily {
    kKeyFactorFile,   // "matfactora": NewScatteringFactorFileAtom
    kKeyElement,      // "matfactorb": NewAtom
    kKeyMagneticFile, // "matfactormag": NewMagneticFileAtom
    kKeyTensorFile,   // "mattensorc": NewScatteringTensorFileAtom
    kKeyElementAtom,  // "matfactore": NewElementAtom
    kKeyFamilyCount
};

class CAtomStore {
public:
    CAtomStore() = default;
    CAtomStore(const CAtomStore&) = delete;
    CAtomStore& operator=(const CAtomStore&) = delete;
    ~CAtomStore();

    // The next key of the family: its prefix and the decimal counter, which
    // then grows by one ("matfactora0", "matfactora1", ...).
    CText NextKey(AtomKeyFamily family);

    // Takes ownership of a model and returns it.
    CAtom* Adopt(CAtom* atom);
    // Whether the pointer is a model this store owns (one hash look-up, so
    // every use of an atom handle can ask).
    bool Owns(const void* atom) const;
    // The number of models adopted so far; the next one gets this number.
    int AtomCount() const { return m_atoms.size(); }
    // Takes ownership of an optical-constant table and returns it.
    CFactorTable* Adopt(CFactorTable* table);

    CFactorCache factorCache; // records of the file-backed atoms

private:
    int32_t m_keyCounters[kKeyFamilyCount] = {};
    CVector<CAtom*> m_atoms;
    std::unordered_set<const void*> m_owned; // the pointers of m_atoms
    CVector<CFactorTable*> m_tables;
};

} // namespace tessarin
