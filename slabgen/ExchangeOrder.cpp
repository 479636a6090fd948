#include "ExchangeOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// A Fenwick tree of counts at places 0 .. n-1: adding at a place, the sum
// below a place and the search for the k-th counted place, each O(log n).
class Counts {
public:
    // All n counts zero, or one when `ones`.
    Counts(size_t n, bool ones) : tree_(n + 1, 0) {
        if (!ones) return;
        for (size_t i = 1; i <= n; ++i)
            tree_[i] = i & (~i + 1); // a node covers the lowest set bit's width
    }

    void add(size_t place, long delta) {
        for (size_t i = place + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += delta;
    }

    // The sum of the counts at places below `place`.
    size_t sumBelow(size_t place) const {
        long sum = 0;
        for (size_t i = place; i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return static_cast<size_t>(sum);
    }

    // The place p whose count is one and sumBelow(p) == k, for counts of 0
    // and 1 and k below their sum: the longest run of places [0, p) whose
    // counts sum to at most k, found by halving steps, ends just before it.
    size_t kth(size_t k) const {
        size_t place = 0;
        size_t step = 1;
        while (step * 2 < tree_.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            const size_t next = place + step;
            if (next < tree_.size() && static_cast<size_t>(tree_[next]) <= k) {
                place = next; // places [0, next) sum to at most k
                k -= static_cast<size_t>(tree_[next]);
            }
        }
        return place;
    }

private:
    std::vector<long> tree_; // 1-based; node i sums the (i & -i) places up to i
};

} // namespace

std::vector<size_t> exchangeSortOrder(const std::vector<double>& keys) {
    const size_t n = keys.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    if (n == 0) return order;

    // Pass 0: a running maximum at place 0.
    for (size_t j = 1; j < n; ++j)
        if (keys[order[j]] > keys[order[0]]) std::swap(order[0], order[j]);

    // The rank of each element's key among the distinct keys.
    std::vector<size_t> byKey(n);
    std::iota(byKey.begin(), byKey.end(), size_t{0});
    std::sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<size_t> rank(n);
    size_t ranks = 0;
    for (size_t p = 0; p < n; ++p) {
        if (p > 0 && keys[byKey[p - 1]] < keys[byKey[p]]) ++ranks;
        rank[byKey[p]] = ranks;
    }
    ++ranks;

    // Arrivals grouped by rank, each group in pass order, with the number
    // of smaller keys inserted before it (passes 1 .. i-1).
    std::vector<size_t> groupStart(ranks + 1, 0);
    for (size_t i = 0; i < n; ++i)
        ++groupStart[rank[i] + 1];
    std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
    std::vector<size_t> arrival(n);       // the element
    std::vector<size_t> smallerBefore(n); // smaller keys inserted before it
    std::vector<size_t> filled(groupStart.begin(), groupStart.end() - 1);
    Counts inserted(ranks, false);
    for (size_t i = 0; i < n; ++i) {
        const size_t r = rank[order[i]];
        const size_t slot = filled[r]++;
        arrival[slot] = order[i];
        smallerBefore[slot] = inserted.sumBelow(r);
        if (i > 0) inserted.add(r, 1); // place 0 is the start, not an insertion
    }

    // Each group's final queue, undoing its arrivals from the last: with m
    // elements and the head at rank `head` among them, the rotations after
    // arrival m moved the head forward, and arrival m sat just before it.
    std::vector<size_t> sorted;
    sorted.reserve(n);
    std::vector<size_t> queue;
    for (size_t r = 0; r < ranks; ++r) {
        const size_t first = groupStart[r];
        const size_t k = groupStart[r + 1] - first;
        const size_t smallerInAll = inserted.sumBelow(r);
        queue.assign(k, 0);
        Counts free(k, true);
        size_t head = 0;
        for (size_t m = k; m-- > 0;) {
            const size_t size = m + 1;
            const size_t next = m + 1 < k ? smallerBefore[first + m + 1] : smallerInAll;
            const size_t rotations = (next - smallerBefore[first + m]) % size;
            head = (head + size - rotations) % size;
            const size_t before = (head + size - 1) % size;
            const size_t place = free.kth(before);
            queue[place] = arrival[first + m];
            free.add(place, -1);
            if (before < head) --head;
        }
        sorted.insert(sorted.end(), queue.begin(), queue.end());
    }
    return sorted;
}
