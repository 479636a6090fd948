#include "setup/CReciprocalLattice.h"

void CReciprocalLattice::AddBeam(int h, int k)
{
    H.push_back(h);
    K.push_back(k);
    ++N;
    RecomputeG();
}

void CReciprocalLattice::RecomputeG()
{
    g.assign(N, Complex());
    for (int n = 0; n < N; ++n)
        g[n] = Complex(H[n] * B1.x + K[n] * B2.x, H[n] * B1.y + K[n] * B2.y);
}
