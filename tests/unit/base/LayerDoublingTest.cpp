// The kernels of layer doubling against the hand-written pairing of earlier
// versions, on random pieces of several sizes and reflection strengths; B
// read before A is written; singular couplings.
#include "base/LayerDoubling.h"

#include "unit/engine/PieceTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tessarin;

namespace {

using namespace piece_test;

std::vector<PairingKernel> KernelsFor(int n) {
    std::vector<PairingKernel> k = {PairingKernel::kHandWritten, PairingKernel::kLibrary};
    if (n == 2) k.push_back(PairingKernel::kClosedForm);
    return k;
}

const char* Name(PairingKernel k) {
    switch (k) {
    case PairingKernel::kClosedForm:
        return "closed form";
    case PairingKernel::kHandWritten:
        return "hand-written";
    case PairingKernel::kLibrary:
        return "library";
    case PairingKernel::kReference:
        return "reference";
    }
    return "?";
}

// A followed by B with the given kernel.
CScatterMatrix Doubled(PairingKernel kernel, const CScatterMatrix& a, const CScatterMatrix& b) {
    CScatterMatrix x(a);
    x.EnsureWork();
    DoubleLayers(kernel, &x.Tf, &x.Rb, &x.Rf, &x.Tb, b.Tf, b.Rb, b.Rf, b.Tb, x.work,
                 x.pivots.data(), x.column.data(), x.N);
    return x;
}

// A random piece whose reflection matrices have spectral norms of about
// `reflection` whatever the size.
CScatterMatrix Piece(int n, uint64_t seed, double reflection) {
    CScatterMatrix p = RandomPiece(n, seed);
    const double scale = reflection / (0.25 * std::sqrt(2.0 * n / 3.0) * 2.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            p.Rf[i][j] *= scale;
            p.Rb[i][j] *= scale;
        }
    return p;
}

// Pieces that do not mix polarizations: couplings only between equal
// polarization components (index parity).
void KeepPolarizations(CScatterMatrix* p) {
    for (ComplexMatrix m : {p->Tf, p->Rb, p->Rf, p->Tb})
        for (int i = 0; i < p->N; ++i)
            for (int j = 0; j < p->N; ++j)
                if (i % 2 != j % 2) m[i][j] = Complex();
}

TEST(LayerDoubling, KernelsAgreeWithTheEarlierPairing) {
    struct Case {
        int n;
        double reflection;
        bool polarizationsKept;
    };
    const Case cases[] = {{2, 0.3, false}, {2, 0.9, false},  {2, 0.3, true},   {2, 0.9, true},
                          {4, 0.3, false}, {4, 0.9, false},  {6, 0.5, false},  {8, 0.9, false},
                          {8, 0.5, true},  {12, 0.5, false}, {26, 0.3, false}, {26, 0.9, false},
                          {50, 0.6, false}};
    for (const Case& c : cases)
        for (uint64_t seed : {11, 12}) {
            CScatterMatrix a = Piece(c.n, seed, c.reflection);
            CScatterMatrix b = Piece(c.n, seed + 100, c.reflection);
            if (c.polarizationsKept) {
                KeepPolarizations(&a);
                KeepPolarizations(&b);
            }
            const CScatterMatrix reference = Doubled(PairingKernel::kReference, a, b);
            for (PairingKernel k : KernelsFor(c.n))
                EXPECT_LT(RelativeDifference(Doubled(k, a, b), reference), 1e-12)
                    << Name(k) << ", N " << c.n << ", reflection " << c.reflection
                    << (c.polarizationsKept ? ", polarizations kept" : "") << ", seed " << seed;
        }
}

// Bit for bit: the same kernel on the same numbers in one process; only the
// aliasing of input and output differs.
TEST(LayerDoubling, PieceMayBeDoubledWithItself) {
    for (int n : {2, 6, 26})
        for (PairingKernel k : KernelsFor(n)) {
            CScatterMatrix a = Piece(n, 31, 0.5);
            const CScatterMatrix expected = Doubled(k, a, CScatterMatrix(a));
            a.EnsureWork();
            DoubleLayers(k, &a.Tf, &a.Rb, &a.Rf, &a.Tb, a.Tf, a.Rb, a.Rf, a.Tb, a.work,
                         a.pivots.data(), a.column.data(), n);
            EXPECT_EQ(0.0, MaxDifference(expected, a)) << Name(k) << ", N " << n;
        }
}

// A.Rb = B.Rf = I: I - A.Rb B.Rf vanishes; no kernel may return finite
// transmissions as if nothing had happened.
TEST(LayerDoubling, SingularCouplingGivesNonFiniteValues) {
    for (int n : {2, 4, 26})
        for (PairingKernel k : {PairingKernel::kHandWritten, PairingKernel::kLibrary,
                                PairingKernel::kReference, PairingKernel::kClosedForm}) {
            if (k == PairingKernel::kClosedForm && n != 2) continue;
            CScatterMatrix a = Piece(n, 41, 0.5), b = Piece(n, 42, 0.5);
            IdentityMatrix(a.Rb, n);
            IdentityMatrix(b.Rf, n);
            const CScatterMatrix x = Doubled(k, a, b);
            bool finite = true;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    finite = finite && std::isfinite(x.Tf[i][j].re) && std::isfinite(x.Tf[i][j].im);
            EXPECT_FALSE(finite) << Name(k) << ", N " << n;
        }
}

} // namespace
