/*
 * Builds one immutable coefficient table: a zeroed array of kElmTableSize values, filled by
 * FillElmTable for lmax.
 */
#include "engine/GauntTable.h"

#include "base/Constants.h"
#include "engine/WaveFunctions.h"

namespace tessarin {

CGauntTable::CGauntTable(int lmax) : m_lmax(lmax), m_values(constants::kElmTableSize, 0.0) {
    FillElmTable(m_values.data(), lmax);
}

} // namespace tessarin
