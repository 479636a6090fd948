/*
 * Converts a wave number to photon energy and sizes amplitude lists, so lmax 2 gives 9 zero pairs
 * per list.
 */
#include "atoms/CAtom.h"

#include "base/Constants.h"

namespace tessarin {

double EnergyOfWaveNumber(const Complex& k) {
    return constants::kHcEvAngstrom * k.re / (2.0 * constants::kPi);
}

CMultipoleAmplitudes::CMultipoleAmplitudes(int32_t lmax) {
    const int32_t n = (lmax + 1) * (lmax + 1);
    E.assign(n, CAmplitudePair());
    H.assign(n, CAmplitudePair());
}

} // namespace tessarin
