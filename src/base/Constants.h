// Fixed numbers of the program, each with its unit.
#pragma once

namespace tessarin {

namespace constants {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFourPi = 12.566370614359172;
constexpr double kDegToRad = 0.017453292519943295;  // rad per degree
constexpr double kRadToDeg = 57.29577951308232;     // degree per rad
constexpr double kHcEvAngstrom = 12398.326;         // eV * Angstrom: wavelength = hc / E
constexpr double kElectronRadius = 2.8179403267e-5; // Angstrom, classical electron radius
constexpr double kAvogadro = 6.02214076e23;         // 1/mol
constexpr double kCubicAngstromPerCubicCm = 1e24;   // Angstrom^3 per cm^3
constexpr double kSmallModulus = 1e-10; // below or at this, a matrix element counts as zero
constexpr int kMaxLmax = 7;             // largest angular-momentum cut-off
constexpr int kElmTableSize = 7680;     // Gaunt-coefficient products for LMAX = 7

} // namespace constants

} // namespace tessarin
