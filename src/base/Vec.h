// Vec3 and Vec2: three- and two-component real vectors (Angstrom or
// 1/Angstrom as the user says).  The script value types of the same names
// hold exactly these doubles.
#pragma once

namespace tessarin {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace tessarin
