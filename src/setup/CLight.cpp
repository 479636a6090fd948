#include "setup/CLight.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Vec.h"
#include "setup/CReciprocalLattice.h"

#include <cctype>
#include <cmath>

namespace tessarin {

namespace {

constexpr double kHalfSqrt2 = 0.7071067811865475; // 1/sqrt(2), for the circular states

double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Scaled(const Vec3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 Unit(const Vec3& a) {
    return Scaled(a, 1.0 / std::sqrt(Dot(a, a)));
}

// e_theta and e_phi of the direction (theta, phi), angles in radians.
void DirectionBasis(double theta, double phi, Vec3& eTheta, Vec3& ePhi) {
    eTheta = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
    ePhi = {-std::sin(phi), std::cos(phi), 0.0};
}

// The components along (eTheta, ePhi) of the state named by letter: 'S' the
// field along n, 'P' along p, 'L' c (n + i p), 'R' c (n - i p).  Returns
// false for any other letter.
bool PlaneComponents(char letter, const Vec3& n, const Vec3& p, const Vec3& eTheta,
                     const Vec3& ePhi, Complex& pi, Complex& sigma) {
    const double c = kHalfSqrt2;
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'S':
        pi = Complex(Dot(n, eTheta));
        sigma = Complex(Dot(n, ePhi));
        return true;
    case 'P':
        pi = Complex(Dot(p, eTheta));
        sigma = Complex(Dot(p, ePhi));
        return true;
    case 'L':
        pi = Complex(c * Dot(n, eTheta), c * Dot(p, eTheta));
        sigma = Complex(c * Dot(n, ePhi), c * Dot(p, ePhi));
        return true;
    case 'R':
        pi = Complex(c * Dot(n, eTheta), -c * Dot(p, eTheta));
        sigma = Complex(c * Dot(n, ePhi), -c * Dot(p, ePhi));
        return true;
    default:
        return false;
    }
}

bool IsOneOf(char letter, const char* letters) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (; *letters != '\0'; ++letters)
        if (*letters == upper) return true;
    return false;
}

} // namespace

void CLight::SetEnergy(double energy) {
    k0 = 2.0 * constants::kPi / (constants::kHcEvAngstrom / energy);
    Update();
}

void CLight::SetThetaPhi(double thetaDeg, double phiDeg) {
    theta = thetaDeg;
    phi = phiDeg;
    Update();
}

// An unknown letter is refused before anything changes.
void CLight::SetPolarization(char letter) {
    if (!IsOneOf(letter, "SPLR")) Fail("Error: Polarization unknown");
    polarization = letter;
    Update();
}

void CLight::SetFilter(char letter) {
    if (!IsOneOf(letter, "NSPLR")) Fail("Error: Polarization filter unknown");
    filter = letter;
    Update();
}

void CLight::Update() {
    const double c = kHalfSqrt2;
    const double s = scale;
    switch (std::toupper(static_cast<unsigned char>(polarization))) {
    case 'S':
        amplitudePi = Complex(0.0);
        amplitudeSigma = Complex(s);
        break;
    case 'P':
        amplitudePi = Complex(s);
        amplitudeSigma = Complex(0.0);
        break;
    case 'L':
        amplitudePi = Complex(c * s);
        amplitudeSigma = Complex(0.0, c * s);
        break;
    case 'R':
        amplitudePi = Complex(c * s);
        amplitudeSigma = Complex(0.0, -c * s);
        break;
    default:
        Fail("Error: Polarization unknown");
    }
    switch (std::toupper(static_cast<unsigned char>(filter))) {
    case 'N':
        filterPi = Complex(1.0);
        filterSigma = Complex(1.0);
        break;
    case 'S':
        filterPi = Complex(0.0);
        filterSigma = Complex(1.0);
        break;
    case 'P':
        filterPi = Complex(1.0);
        filterSigma = Complex(0.0);
        break;
    case 'L':
        filterPi = Complex(c);
        filterSigma = Complex(0.0, c);
        break;
    case 'R':
        filterPi = Complex(c);
        filterSigma = Complex(0.0, -c);
        break;
    default:
        Fail("Error: Polarization filter unknown");
    }
    const double t = theta * constants::kDegToRad, p = phi * constants::kDegToRad;
    k[0] = k0 * std::sin(t) * std::cos(p);
    k[1] = k0 * std::sin(t) * std::sin(p);
    k[2] = k0 * std::cos(t);
}

void CLight::ApplyScatteringPlane(Complex g) {
    const Vec3 kin{k[0], k[1], k[2]};
    const double kx = k[0] + g.re, ky = k[1] + g.im;
    const double t = k0 * k0 - kx * kx - ky * ky;
    // Only the real part of kz' enters: an evanescent beam lies in the surface.
    double kz = t > 0.0 ? -std::sqrt(t) : 0.0;
    if (k[2] < 0.0) kz = -kz;
    const Vec3 kout{kx, ky, kz};

    const Vec3 normal = Cross(kin, kout);
    const double kinLength = std::sqrt(Dot(kin, kin)), koutLength = std::sqrt(Dot(kout, kout));
    // Parallel k and k': no scattering plane (the values of Update stay).
    if (!(std::sqrt(Dot(normal, normal)) > 1e-12 * kinLength * koutLength)) return;
    const Vec3 n = Unit(normal);
    const Vec3 pIn = Unit(Cross(kin, n));
    const Vec3 pOut = Unit(Cross(kout, n));

    Vec3 eTheta, ePhi;
    DirectionBasis(theta * constants::kDegToRad, phi * constants::kDegToRad, eTheta, ePhi);
    PlaneComponents(polarization, n, pIn, eTheta, ePhi, amplitudePi, amplitudeSigma);

    // t = Re(kz'^2) for propagating and evanescent beams alike.
    const double phiOut = std::atan2(ky, kx);
    const double cosOut = kz / std::sqrt(kx * kx + ky * ky + t);
    const double thetaOut = std::atan2(std::sqrt(std::fmax(0.0, 1.0 - cosOut * cosOut)), cosOut);
    DirectionBasis(thetaOut, phiOut, eTheta, ePhi);
    if (std::toupper(static_cast<unsigned char>(filter)) == 'N') {
        filterPi = Complex(1.0);
        filterSigma = Complex(1.0);
    } else if (!PlaneComponents(filter, n, pOut, eTheta, ePhi, filterPi, filterSigma)) {
        Fail("Error: Polarization filter unknown");
    }
}

int SetBraggIncidence(CLight& light, const CReciprocalLattice& lattice, int h, int k, double l,
                      double psiDeg) {
    int beam = lattice.FindBeam(h, k);
    if (beam < 0) return -1;

    const Vec3 G{h * lattice.B1.x + k * lattice.B2.x, h * lattice.B1.y + k * lattice.B2.y,
                 2.0 * constants::kPi * l / lattice.A3z};
    Vec3 a{0.0, 1.0, 0.0};
    if (G.x * G.x + G.z * G.z < 1e-5) a = {1.0, 0.0, 0.0};
    if (Dot(Cross(a, G), Cross(a, G)) < 1e-5) a = {kHalfSqrt2, kHalfSqrt2, 0.0};
    if (Dot(Cross(a, G), Cross(a, G)) < 1e-5)
        Fail("Error: Cannot find scattering plane for plane normal %f %f %f\n", G.x, G.y, G.z);

    const double g2 = Dot(G, G);
    const Vec3 e1 = Unit(a - Scaled(G, Dot(a, G) / g2));
    const Vec3 e2 = Unit(Cross(G, e1));
    const Vec3 u = Scaled(G, 1.0 / std::sqrt(g2));
    // G in the surface plane: k + G cannot leave towards +z with |k + G| = k0
    // from a k travelling towards -z through this construction.
    if (u.z == 0.0) return -1;

    // s = |G| / (2 k0): sine of the Bragg angle.
    const double s = (G.z / light.k0) / 2.0 / u.z;
    if (s > 1.0 || s < -1.0) return -1;
    const double co = std::sqrt(1.0 - s * s);
    const double psi = psiDeg * constants::kDegToRad;
    const Vec3 d = Scaled(e1, std::cos(psi)) + Scaled(e2, std::sin(psi));
    const Vec3 khat = Scaled(Scaled(u, s) + Scaled(d, co), -1.0);
    // Accept a k towards -z whose diffracted wave k + G leaves towards +z.
    if (!(khat.z <= 0.0 && s * u.z - co * d.z >= 0.0)) return -1;

    const double theta = std::atan2(std::sqrt(std::fmax(0.0, 1.0 - khat.z * khat.z)), khat.z);
    const double phi = std::atan2(khat.y, khat.x);
    light.SetThetaPhi(theta * constants::kRadToDeg, phi * constants::kRadToDeg);
    return beam;
}

} // namespace tessarin
