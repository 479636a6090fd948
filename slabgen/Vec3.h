// A position or displacement in three dimensions.
#pragma once

#include <cmath>

// Members default to zero, so a default Cell starts with all three vectors at the origin.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec3 operator+(const Vec3& p, const Vec3& q) {
    return {p.x + q.x, p.y + q.y, p.z + q.z};
}
inline Vec3 operator-(const Vec3& p, const Vec3& q) {
    return {p.x - q.x, p.y - q.y, p.z - q.z};
}
inline Vec3 operator*(double s, const Vec3& p) {
    return {s * p.x, s * p.y, s * p.z};
}

// The Euclidean distance, the square root of the summed squared differences; for example, (0,0,0)
// to (3,4,0) gives 5.
inline double distance(const Vec3& p, const Vec3& q) {
    const Vec3 d = p - q;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
