/*
 * Turns a film's scattering matrix into per-beam reflected and transmitted intensities, derives
 * the absorbance and the outgoing wave vectors from a finished simulation, and computes the
 * far-field intensity one atom scatters in a given direction. The intensities come from the
 * incident amplitudes carried through Tf or Rf and scaled by the light's filters. With volume
 * correction each beam is weighted by its flux (|kz| in vacuum, substrate weights behind a
 * medium), and the result is divided by the incident flux in the same weights. The atom intensity
 * expands the incident light in multipoles, lets the atom scatter them, and sums the outgoing
 * vector spherical harmonics in the chosen direction.
 */
#include "results/Intensities.h"

#include "atoms/CAtom.h"
#include "base/CVector.h"
#include "base/Constants.h"
#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"
#include "engine/SlabScattering.h"
#include "engine/WaveFunctions.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "setup/CSimulation.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tessarin {

namespace {

// |Re kz| of beam i outside the film.
double PropagatingKz(const CLight& light, const CReciprocalLattice& lattice, int i) {
    const double x = light.k[0] + lattice.g[i].re;
    const double y = light.k[1] + lattice.g[i].im;
    // kz^2 = k0^2 - |k_par + g|^2; a beam with kz^2 <= 0 is evanescent, carries no flux along z,
    // and gets 0.
    const double q = light.k0 * light.k0 - x * x - y * y;
    return q > 0.0 ? std::sqrt(q) : 0.0;
}

struct ComplexVec3 {
    Complex x, y, z;
};

} // namespace

void ComputeIntensities(const CModel& model, const CLight& light, const CScatterMatrix& m,
                        CWorkspace& ws, CResult& result, Complex backEpsilon) {
    const CReciprocalLattice& lattice = model.lattice;
    const int n = lattice.N;
    result.reflected.assign(n, 0.0);
    result.transmitted.assign(n, 0.0);
    CVector<Complex>& incident = ws.incident;
    incident.assign(2 * n, Complex());
    lattice.FillIncidentAmplitudes(light, incident);
    // incident holds two amplitudes per beam, pi at 2i and sigma at 2i + 1, matching the 2N rows
    // and columns of the matrix.
    assert(incident.size() == 2 * n && "EINCID.size() == 2*IGMAX");
    assert(m.N == 2 * n);

    // Flux weights per beam: [2i] pi, [2i + 1] sigma; reflected beams in
    // vacuum, transmitted ones in the medium behind the stack.
    CVector<double>& weight = ws.weights;
    // Without volume correction every weight stays 1, so the intensities are plain ratios of
    // squared amplitudes.
    weight.assign(4 * n, 1.0);
    double* const reflectedWeight = weight.data();
    double* const transmittedWeight = weight.data() + 2 * n;
    // The comparison is exact: only a back medium of exactly 1 counts as vacuum and reuses the
    // vacuum kz as its weight.
    const bool vacuumBehind = backEpsilon.re == 1.0 && backEpsilon.im == 0.0;
    if (model.volumeCorrection)
        for (int i = 0; i < n; ++i) {
            const double kz = PropagatingKz(light, lattice, i);
            reflectedWeight[2 * i] = reflectedWeight[2 * i + 1] = kz;
            if (vacuumBehind) {
                transmittedWeight[2 * i] = transmittedWeight[2 * i + 1] = kz;
            } else {
                const double x = light.k[0] + lattice.g[i].re;
                const double y = light.k[1] + lattice.g[i].im;
                // Behind a medium the transmitted weights come from SubstrateFluxWeights, given
                // the squared lateral wave number of the beam.
                SubstrateFluxWeights(light.k0, backEpsilon, x * x + y * y,
                                     &transmittedWeight[2 * i], &transmittedWeight[2 * i + 1]);
            }
        }
    // The incident flux, in the vacuum weights; each intensity below is divided by it.
    double norm = 0.0;
    for (int j = 0; j < 2 * n; ++j)
        norm += reflectedWeight[j] * Norm2(incident[j]);

    const Complex filterPi = light.filterPi, filterSigma = light.filterSigma;
    for (int side = 0; side < 2; ++side) {
        // Side 0 takes the transmitted amplitudes from Tf, side 1 the reflected ones from Rf.
        ComplexMatrix t = side == 0 ? m.Tf : m.Rf;
        CVector<double>& out = side == 0 ? result.transmitted : result.reflected;
        const double* w = side == 0 ? transmittedWeight : reflectedWeight;
        for (int i = 0; i < n; ++i) {
            Complex a, b;
            for (int j = 0; j < 2 * n; ++j) {
                // Rows 2i and 2i + 1 give the pi and sigma amplitudes of outgoing beam i; the
                // filters scale them before squaring.
                a += t[2 * i][j] * incident[j];
                b += t[2 * i + 1][j] * incident[j];
            }
            out[i] =
                (w[2 * i] * Norm2(filterPi * a) + w[2 * i + 1] * Norm2(filterSigma * b)) / norm;
        }
    }
}

double Absorbance(const CSimulation& sim) {
    double sum = 0.0;
    const int n = sim.lattice.N;
    // Each sum is bounded by both N and the vector's size, so an absent result adds nothing, and
    // with both vectors empty the absorbance is 1.
    for (int i = 0; i < n && i < sim.reflected.size(); ++i)
        sum += sim.reflected[i];
    for (int i = 0; i < n && i < sim.transmitted.size(); ++i)
        sum += sim.transmitted[i];
    return 1.0 - sum;
}

Vec3 BeamKVector(const CSimulation& sim, int beam, bool reflected) {
    const double x = sim.light.k[0] + sim.lattice.g[beam].re;
    const double y = sim.light.k[1] + sim.lattice.g[beam].im;
    const double q = sim.light.k0 * sim.light.k0 - x * x - y * y;
    // An evanescent beam gets z = 0.
    double z = q > 0.0 ? std::sqrt(q) : 0.0;
    // A reflected beam runs against the incident z direction. Light arriving with k[2] < 0 flips
    // both cases, so a transmitted beam keeps the sign of k[2].
    if (reflected) z = -z;
    if (sim.light.k[2] < 0.0) z = -z;
    return Vec3{x, y, z};
}

double ScatterAtomIntensity(const CSimulation& sim, CAtom& atom, const Vec3& v) {
    const int lmax = sim.LMAX;
    const double k0 = sim.light.k0;
    const Complex K(k0);
    const Complex q[3] = {Complex(sim.light.k[0]), Complex(sim.light.k[1]),
                          Complex(sim.light.k[2])};
    CMultipoleAmplitudes incident(lmax), scattered(lmax);
    // The incident plane wave is expanded in multipoles up to LMAX, and the atom's scattering
    // turns them into outgoing multipole amplitudes.
    IncidentMultipoles(K, q, lmax, incident);
    atom.Prepare(lmax, K, 1.0);
    atom.ScatterMultipoles(scattered, incident);

    // Scaled by the largest component first, so that very short or very long
    // directions neither underflow nor overflow.
    const double scale = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    const Vec3 u{v.x / scale, v.y / scale, v.z / scale};
    const double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // d is the unit direction of observation.
    const double d[3] = {u.x / length, u.y / length, u.z / length};
    // A charge factor that depends on the momentum transfer is added to the dipole terms only
    // (indices 1 to 3, l = 1), as c times the incident dipole amplitudes of both polarizations.
    if (atom.DependsOnTransfer() && lmax >= 1) {
        // The charge factor at the momentum transfer |k0 d - k|.
        const double t[3] = {k0 * d[0] - sim.light.k[0], k0 * d[1] - sim.light.k[1],
                             k0 * d[2] - sim.light.k[2]};
        const Complex c =
            atom.TransferCorrection(std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]));
        for (int i = 1; i < 4; ++i)
            for (int p = 0; p < 2; ++p)
                scattered.E[i].v[p] += c * incident.E[i].v[p];
    }
    Complex cosTheta, sinTheta, eiPhi;
    DirectionFactors(Complex(d[0]), Complex(d[1]), Complex(d[2]), Complex(1.0), &cosTheta,
                     &sinTheta, &eiPhi);
    CVector<Complex> y;
    y.assign((lmax + 1) * (lmax + 1), Complex());
    SphericalHarmonics(cosTheta, sinTheta, eiPhi, lmax, y.data());

    ComplexVec3 s[2]; // S_pi, S_sigma
    for (int l = 1; l <= lmax; ++l) {
        const double norm = 1.0 / std::sqrt(double(l * (l + 1)));
        for (int m = -l; m <= l; ++m) {
            const int index = l * l + l + m;
            // Entries are ordered by l, then m, at index l^2 + l + m; e.g. l = 1 with m = -1 ... 1
            // sits at 1, 2, 3. up and down are L+ and L- applied to Y_lm, which are zero at m = l
            // and m = -l.
            const Complex up =
                m < l ? std::sqrt(double((l - m) * (l + m + 1))) * y[index + 1] : Complex();
            const Complex down =
                m > -l ? std::sqrt(double((l + m) * (l - m + 1))) * y[index - 1] : Complex();
            // X = L Y / sqrt(l(l+1)), L_x = (L+ + L-)/2, L_y = (L+ - L-)/(2i)
            const ComplexVec3 x{norm * 0.5 * (up + down), norm * ((up - down) / Complex(0.0, 2.0)),
                                norm * double(m) * y[index]};
            // d x X
            const ComplexVec3 c{d[1] * x.z - d[2] * x.y, d[2] * x.x - d[0] * x.z,
                                d[0] * x.y - d[1] * x.x};
            // The outgoing multipole amplitude of each polarization weights the transverse vector
            // d x X_lm of its term.
            for (int p = 0; p < 2; ++p) {
                const Complex b = scattered.E[index].v[p];
                s[p].x += b * c.x;
                s[p].y += b * c.y;
                s[p].z += b * c.z;
            }
        }
    }
    const Complex ePi = sim.light.amplitudePi, eSigma = sim.light.amplitudeSigma;
    // The two polarizations are combined with the light's amplitudes and divided by k0, and the
    // squared length of that vector is returned.
    const ComplexVec3 f{(ePi * s[0].x + eSigma * s[1].x) / k0,
                        (ePi * s[0].y + eSigma * s[1].y) / k0,
                        (ePi * s[0].z + eSigma * s[1].z) / k0};
    return Norm2(f.x) + Norm2(f.y) + Norm2(f.z);
}

} // namespace tessarin
