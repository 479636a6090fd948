// The random numbers of the fit's stochastic methods (differential
// evolution, the ensemble sampler), in a form their headers can document
// draw by draw: one std::mt19937_64 seeded with a single integer, whose
// 64-bit draws are turned into numbers by the rules below, so that a seed
// gives the same numbers with any standard library.
#pragma once

#include <cstdint>
#include <random>

namespace tessarin {

class CRandomStream {
public:
    explicit CRandomStream(std::uint64_t seed) : m_engine(seed) {}

    // (draw >> 11) * 2^-53: uniform in [0, 1), one draw.
    double Uniform() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

    // floor(Uniform() * count), an index below count (count > 0), one draw.
    int Index(int count) {
        const int i = static_cast<int>(Uniform() * count);
        return i < count ? i : count - 1;
    }

    // An index below count that is none of the takenCount indices in taken,
    // drawn by Index until one is found.
    int IndexOtherThan(int count, const int* taken, int takenCount);

    // sqrt(-2 ln(1 - u1)) cos(2 pi u2), standard normal, two draws (u1
    // first): Box and Muller's transform.
    double Normal();

private:
    std::mt19937_64 m_engine;
};

} // namespace tessarin
