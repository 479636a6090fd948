/*
 * Converts the polar angle to the specular q_z and back.
 */
#include "setup/ReflectionGeometry.h"

#include "base/Constants.h"

#include <cmath>

namespace tessarin {

double ThetaToQz(double thetaDeg, double k0) {
    return -2.0 * k0 * std::cos(thetaDeg * constants::kDegToRad);
}

bool QzToTheta(double qz, double k0, double* thetaDeg) {
    const double c = -qz / (2.0 * k0);
    // The negated test also fails for a NaN c, so acos never receives it.
    if (!(std::fabs(c) <= 1.0)) return false;
    *thetaDeg = std::acos(c) * constants::kRadToDeg;
    return true;
}

} // namespace tessarin
