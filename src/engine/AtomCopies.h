// CAtomCopies: working copies of the atoms of one frozen model, kept from
// one slab occurrence and one calculation to the next.
#pragma once

#include "atoms/CAtom.h"

#include <memory>
#include <vector>

namespace tessarin {

// One copy per atom of the model (CModel), made at its first use and kept
// as long as the model lives.  The slab routines and the averaging of
// homogeneous texts prepare a copy for every slab occurrence (Prepare
// overwrites all of its per-energy state), so a copy serves any number of
// occurrences and calculations without being made again; the model's own
// atoms are never prepared, so threads with their own copies may share the
// model.  Bound to the model's identity (CModel::identity): a copy is
// handed out only while that model lives, and binding another model (or
// one without identity) drops every copy.  One thread at a time.
class CAtomCopies {
public:
    CAtomCopies();
    ~CAtomCopies();
    CAtomCopies(const CAtomCopies&) = delete;
    CAtomCopies& operator=(const CAtomCopies&) = delete;

    // Keeps the copies when `identity` is the model they were made for,
    // drops them otherwise; null: no model, no copies.
    void Bind(const std::shared_ptr<const int>& identity);

    // The copy of `original` (made now if missing), or null when unbound:
    // the caller then works on a clone of its own.
    CAtom* CopyOf(const CAtom* original);

    // How many copies were made (for tests).
    long Made() const { return m_made; }

private:
    struct Entry;
    std::weak_ptr<const int> m_model;
    bool m_bound = false;
    std::vector<Entry> m_copies;
    long m_made = 0;
};

} // namespace tessarin
