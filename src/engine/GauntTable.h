// CGauntTable: the Gaunt-coefficient table of one LMAX, as the lattice sums
// consume it (FillElmTable), immutable once made.
//
// Ownership: a table is made once per SetLMAX and shared through
// std::shared_ptr<const CGauntTable>.  The script state holds the current
// one; every frozen model (and so every calculation, queue run and thread)
// holds the one it was frozen with, so a later SetLMAX never frees a table a
// calculation still reads.  Being immutable, one table is read by any number
// of threads at once.
#pragma once

#include <memory>
#include <vector>

namespace tessarin {

class CGauntTable {
public:
    // The table for lmax (0 to 7): FillElmTable into a zeroed array of
    // constants::kElmTableSize values.
    explicit CGauntTable(int lmax);

    int Lmax() const { return m_lmax; }
    const double* Data() const { return m_values.data(); }
    int Size() const { return static_cast<int>(m_values.size()); }

    static std::shared_ptr<const CGauntTable> Make(int lmax) {
        return std::make_shared<const CGauntTable>(lmax);
    }

private:
    int m_lmax;
    std::vector<double> m_values;
};

} // namespace tessarin
