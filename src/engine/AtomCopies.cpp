#include "engine/AtomCopies.h"

namespace tessarin {

struct CAtomCopies::Entry {
    const CAtom* original;
    std::unique_ptr<CAtom> copy;
};

CAtomCopies::CAtomCopies() = default;
CAtomCopies::~CAtomCopies() = default;

void CAtomCopies::Bind(const std::shared_ptr<const int>& identity) {
    // Two owners are the same when neither orders before the other; an
    // expired owner keeps its control block, so no later model matches it.
    if (m_bound && identity && !m_model.owner_before(identity) && !identity.owner_before(m_model))
        return;
    m_copies.clear();
    m_model = identity;
    m_bound = identity != nullptr;
}

CAtom* CAtomCopies::CopyOf(const CAtom* original) {
    if (!m_bound) return nullptr;
    // A model holds few distinct atoms; the list is searched from the most
    // recently made copy, which is usually the one asked for next.
    for (size_t i = m_copies.size(); i-- > 0;)
        if (m_copies[i].original == original) return m_copies[i].copy.get();
    m_copies.push_back(Entry{original, std::unique_ptr<CAtom>(original->Clone())});
    ++m_made;
    return m_copies.back().copy.get();
}

} // namespace tessarin
