// The specular momentum transfer q_z and the program's polar angle theta.
//
// theta is the polar angle of the incident wave vector from +z (degrees):
// light from above travels towards -z (90 < theta <= 180) and meets the
// surface at the glancing angle alpha = theta - 90.  The specular beam
// leaves with the opposite z component, so its momentum transfer is
//   q_z = k_out,z - k_in,z = -2 k0 cos theta = 4 pi sin(alpha) / lambda,
// positive for light from above and negative for light from below
// (theta < 90).  The inverse takes theta in 0 ... 180 degrees:
//   theta = acos(-q_z / (2 k0)),   |q_z| <= 2 k0.
#pragma once

namespace tessarin {

// q_z (1/Angstrom) of the specular beam for theta (degrees) at wave number
// k0 (1/Angstrom).
double ThetaToQz(double thetaDeg, double k0);

// theta (degrees, 0 to 180) of the specular beam with momentum transfer q_z
// (1/Angstrom) at wave number k0; false when |q_z| > 2 k0 or q_z is NaN.
bool QzToTheta(double qz, double k0, double* thetaDeg);

} // namespace tessarin
