/*
 * Gives a single process a CRanks whose gathers hand back only the caller's own values, with no
 * exchange.
 */
#include "parallel/Ranks.h"

namespace tessarin {

namespace {

class CAlone final : public CRanks {
public:
    int Rank() const override { return 0; }
    int Size() const override { return 1; }
    std::vector<long> AllGatherValues(long value) const override { return {value}; }
    void AllGatherDoubles(const std::vector<double>& mine, std::vector<double>& all,
                          std::vector<int>& counts) const override {
        all = mine;
        counts.assign(1, static_cast<int>(mine.size()));
    }
};

} // namespace

const CRanks& AloneRanks() {
    // One function-local static instance is returned to every caller.
    static const CAlone alone;
    return alone;
}

} // namespace tessarin
