#include "Cell.h"

#include "CubicEdge.h"
#include "Fatal.h"

#include <cmath>
#include <cstdio>

namespace {

Vec3 cross(const Vec3& p, const Vec3& q) {
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

double dot(const Vec3& p, const Vec3& q) {
    return p.x * q.x + p.y * q.y + p.z * q.z;
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rotation in the plane of two coordinates: u' = u cos t + v sin t,
// v' = v cos t - u sin t.
void turn(double& u, double& v, double cosT, double sinT) {
    const double u0 = u;
    const double v0 = v;
    u = u0 * cosT + v0 * sinT;
    v = v0 * cosT - u0 * sinT;
}

void rotateVector(Vec3& r, Axis axis, double cosT, double sinT) {
    switch (axis) {
    case Axis::X:
        turn(r.y, r.z, cosT, sinT);
        break;
    case Axis::Y:
        turn(r.x, r.z, cosT, sinT);
        break;
    case Axis::Z:
        turn(r.x, r.y, cosT, sinT);
        break;
    }
}

} // namespace

Cell cellFromLengthsAndAngles(double a, double b, double c, double alpha, double beta,
                              double gamma) {
    const double cosA = std::cos(alpha * kDegree);
    const double cosB = std::cos(beta * kDegree);
    const double cosG = std::cos(gamma * kDegree);
    const double sinG = std::sin(gamma * kDegree);
    Cell cell;
    cell.a = {a, 0.0, 0.0};
    cell.b = {b * cosG, b * sinG, 0.0};
    cell.c = {
        c * cosB, c * (cosA - cosB * cosG) / sinG,
        c * std::sqrt(1.0 - cosA * cosA - cosB * cosB - cosG * cosG + 2.0 * cosA * cosB * cosG) /
            sinG};
    if (!finite(cell.a) || !finite(cell.b) || !finite(cell.c))
        fail("Error: unitcell: the angles %.10g %.10g %.10g do not form a cell\n", alpha, beta,
             gamma);
    if (!formsCell(cell))
        fail("Error: unitcell: the lengths %.10g %.10g %.10g and angles %.10g %.10g %.10g do not "
             "form a cell\n",
             a, b, c, alpha, beta, gamma);
    return cell;
}

bool formsCell(const Cell& cell) {
    if (!finite(cell.a) || !finite(cell.b) || !finite(cell.c)) return false;
    // The volume of the three directions (unit vectors), so that no product
    // of huge or tiny lengths over- or underflows.
    Vec3 unit[3] = {cell.a, cell.b, cell.c};
    for (Vec3& v : unit) {
        const double length = std::hypot(v.x, v.y, v.z);
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        v = (1.0 / length) * v;
    }
    return std::fabs(dot(unit[0], cross(unit[1], unit[2]))) > kFlatCell;
}

void printCellVectors(const Cell& cell) {
    std::printf("  vector a: (%f %f %f)\n", cell.a.x, cell.a.y, cell.a.z);
    std::printf("  vector b: (%f %f %f)\n", cell.b.x, cell.b.y, cell.b.z);
    std::printf("  vector c: (%f %f %f)\n", cell.c.x, cell.c.y, cell.c.z);
}

Fractional::Fractional(const Cell& cell) {
    // For r = f0 a + f1 b + f2 c: f0 = r.(b x c) / det and cyclically.
    const double det = dot(cell.a, cross(cell.b, cell.c));
    column0_ = (1.0 / det) * cross(cell.b, cell.c);
    column1_ = (1.0 / det) * cross(cell.c, cell.a);
    column2_ = (1.0 / det) * cross(cell.a, cell.b);
    if (det == 0.0) {
        // Dividing by zero would give a mix of infinities and NaN depending on
        // the signs; a singular cell has no fractional coordinates at all.
        const double nan = std::nan("");
        column0_ = column1_ = column2_ = {nan, nan, nan};
    }
}

Vec3 Fractional::operator()(const Vec3& r) const {
    return {dot(r, column0_), dot(r, column1_), dot(r, column2_)};
}

void findCubicCell(Structure& s) {
    const double lengthX = cubicEdge(s.atoms, Axis::X, s.tolerance);
    const double lengthY = cubicEdge(s.atoms, Axis::Y, s.tolerance);
    const double lengthZ = cubicEdge(s.atoms, Axis::Z, s.tolerance);
    if (lengthX <= 0.0 || lengthY <= 0.0 || lengthZ <= 0.0)
        fail("Error: findcubiccell: the edges %f %f %f found in the atoms do not form a cell\n",
             lengthX, lengthY, lengthZ);
    s.cell.a = {lengthX, 0.0, 0.0};
    s.cell.b = {0.0, lengthY, 0.0};
    s.cell.c = {0.0, 0.0, lengthZ};
}

void rotate(Structure& s, Axis axis, double degrees) {
    const double cosT = std::cos(degrees * kDegree);
    const double sinT = std::sin(degrees * kDegree);
    rotateVector(s.cell.a, axis, cosT, sinT);
    rotateVector(s.cell.b, axis, cosT, sinT);
    rotateVector(s.cell.c, axis, cosT, sinT);
    for (Atom& atom : s.atoms)
        rotateVector(atom.r, axis, cosT, sinT);
}
