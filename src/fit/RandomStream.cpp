/*
 * Derived draws: indices by rejection, and a standard normal from two uniforms.
 */
#include "fit/RandomStream.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

int CRandomStream::IndexOtherThan(int count, const int* taken, int takenCount) {
    for (;;) {
        const int i = Index(count);
        if (std::find(taken, taken + takenCount, i) == taken + takenCount) return i;
    }
}

double CRandomStream::Normal() {
    const double u1 = Uniform();
    const double u2 = Uniform();
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    // 1 - u1 lies in (0, 1], so the logarithm stays finite; only the cosine half of the pair is
    // used.
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(kTwoPi * u2);
}

} // namespace tessarin
