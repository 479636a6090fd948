/*
 * Owns the atom models and factor tables passed to Adopt and deletes both in the destructor. It
 * also hands out cache keys from one counter per family. Owns checks a pointer against the set
 * that only the atom Adopt fills, so table pointers never count as owned.
 */
#include "atoms/AtomStore.h"

#include <cstdio>

namespace tessarin {

CAtomStore::~CAtomStore() {
    for (CAtom* atom : m_atoms)
        delete atom;
    for (CFactorTable* table : m_tables)
        delete table;
}

CText CAtomStore::NextKey(AtomKeyFamily family) {
    static const char* const prefixes[kKeyFamilyCount] = {
        "matfactora", "matfactorb", "matfactormag", "mattensorc", "matfactore"};
    char key[64];
    // The longest prefix has 12 characters and an int32 counter adds at most 11 more, so 64 bytes
    // hold every key.
    std::snprintf(key, sizeof key, "%s%d", prefixes[family], m_keyCounters[family]++);
    return MakeText(key);
}

CAtom* CAtomStore::Adopt(CAtom* atom) {
    m_owned.insert(atom);
    m_atoms.push_back(atom);
    return atom;
}

bool CAtomStore::Owns(const void* atom) const {
    return atom != nullptr && m_owned.count(atom) != 0;
}

CFactorTable* CAtomStore::Adopt(CFactorTable* table) {
    m_tables.push_back(table);
    return table;
}

} // namespace tessarin
