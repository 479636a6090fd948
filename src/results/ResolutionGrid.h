// The resolution sum of a dense scan on one shared grid of nodes.
//
// When the points of a scan lie closer together than their resolution is
// wide, the per-point nodes x_i + u_k sigma_i of neighbouring points fall
// between each other and the model is evaluated many times over the same
// stretch of the curve (17 nodes per point on a scan whose points are 0.7
// sigma apart evaluate each stretch about 12 times).  Here the nodes of every
// point lie on one lattice instead, q = g 2^-L (g an integer; L the point's
// level), so that neighbouring points share them and the model is evaluated
// once per node.
//
// Point i takes the level whose spacing h_i = 2^-L is the largest power of
// two not above the spacing s_i = 2 range sigma_i / (points - 1) of its own
// nodes (Instrument.h), so it has at least as many nodes as its own sum would
// (at most twice as many).  Its own sum gives each node the same weight, a
// cell of width s_i about it, and so covers x_i +- (range sigma_i + s_i / 2);
// on the grid the same interval is divided into cells about the lattice
// nodes, the outermost cells ending at the interval's ends, and each node
// weighs its Gaussian times the width of its cell:
//   I(x_i) = scale * sum_g w_g F(q_g) M(q_g) / sum_g w_g + background,
//   w_g = c_g exp(-(q_g - x_i)^2 / (2 sigma_i^2)),   c_g = cell / h_i.
// The nodes are not centred on x_i, but for a Gaussian-weighted curve that
// is smooth on the scale of the spacing, equal steps integrate with an error
// that falls faster than any power of the spacing wherever the nodes start
// (the cut cells at the ends add an error of the order h_i^2 times the
// Gaussian's slope there: 2e-9 of the weight at 6 sigma), so the two sums
// agree within the accuracy of either.  A point with sigma_i = 0 is
// M(x_i) F(x_i) itself.
//
// Adaptive sums refine as the per-point ones do: a point whose sum over its
// nodes differs from the sum over every other node (its nodes at level L -
// 1, a subset) by more than kResolutionTolerance relative (plus
// kResolutionFloor) moves to level L + 1, up to kMaxResolutionPoints nodes;
// the midpoints it adds serve its neighbours too.
//
// Dyadic node positions are exact doubles (|g| < 2^52), so a node that two
// points ask for at different levels is one node.  Each pass hands the
// model only nodes it has not evaluated yet, in one batch, ordered by the
// lowest point whose window holds them and then by position; that point is
// the node's owner (reported when the node cannot be calculated).  The
// values depend only on the nodes and the points, not on threads.
#pragma once

#include "results/Instrument.h"

namespace tessarin {

// The node sum of ConvolvedCurve (Instrument.h; same arguments) on the
// shared grid above.  Returns false, having evaluated nothing, when the grid
// would evaluate at least as many nodes in its first pass as the per-point
// sums (a sparse scan: the caller then takes ConvolvedCurve), when there are
// fewer than 2 points or nodes per point, or when a node would lie beyond
// 2^52 of its spacing.  The instrument must pass CheckInstrument.
bool SharedGridCurve(const CInstrument& instrument, const double* x, const double* sigma, int n,
                     const CBatchModel& model, const CNodeFootprint& footprint, double* out);

} // namespace tessarin
