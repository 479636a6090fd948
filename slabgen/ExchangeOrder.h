// The order in which the exchange sort
//
//     for i in 0 .. n-1:
//         for j in 0 .. n-1, j != i:
//             if key[j] > key[i]: exchange elements i and j
//
// leaves n keys, computed in O(n log n) time instead of its n^2 steps. The
// keys come out ascending; keys that compare equal come out in the order
// this exact sequence of exchanges gives, which is neither their first
// order nor its reverse ({1a, 1b, 0} and {1a, 1b, 2} swap 1a and 1b;
// {0, 1a, 1b} and {1a, 0, 1b} keep them). `sort` has always produced that order, so scripts that
// number atoms after a sort (moveatom) or compare printed slab lines see it unchanged.
//
// Why it can be computed quickly:
// - Pass i = 0 carries a running maximum to place 0: it exchanges only at a
//   strictly larger key. One pass over the list, done as is.
// - Before pass i >= 1, places 0 .. i-1 are ascending with a largest key at
//   i-1. Pass i inserts element i behind the keys not above its own key;
//   every run of equal keys above it is rotated by one (the run's first
//   element is carried to the start of the next run, so it ends at the
//   run's end) and a largest key is carried to place i. Places after i are
//   not touched, since place i then holds a largest key.
// - So the elements of one key form a queue: an element of that key
//   arriving (pass i) joins its end; one of a smaller key rotates it by one
//   (front to back). The rotations between two arrivals are counted with a
//   Fenwick tree over the ranks of the keys; the final queue is then found
//   by undoing the arrivals from the last, each taking the place just before
//   the queue's head, with a Fenwick tree over the places.
#pragma once

#include <cstddef>
#include <vector>

// The sorted order: element p of the result is element order[p] of keys.
// Keys that compare equal (0.0 and -0.0) are one key. No key may be NaN.
std::vector<size_t> exchangeSortOrder(const std::vector<double>& keys);
