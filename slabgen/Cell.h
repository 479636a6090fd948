// The unit cell: building it from lengths and angles, fractional
// coordinates, finding an orthogonal cell from the atoms, rotations.
#pragma once

#include "Structure.h"

// Degrees to radians.
constexpr double kDegree = 0.017453292519943295;

// A cell whose volume |a . (b x c)| is at most this fraction of |a| |b| |c|
// (the volume of its unit directions) is flat: it has no fractional coordinates worth the name (120
// 120 120 degrees gives about 1e-8 from rounding alone).
constexpr double kFlatCell = 1e-6;

// True when the three vectors are finite and span a cell that is not flat.
bool formsCell(const Cell& cell);

// The cell with lengths a, b, c and angles alpha (b,c), beta (a,c) and
// gamma (a,b) in degrees, a along x and b in the xy plane. Fails ("... do
// not form a cell") when the lengths and angles give no finite cell or a
// flat one (a zero length, 120 120 120 degrees).
Cell cellFromLengthsAndAngles(double a, double b, double c, double alpha, double beta,
                              double gamma);

// Prints the three "  vector a: (...)" lines.
void printCellVectors(const Cell& cell);

// Fractional coordinates relative to one cell. With a singular cell they
// are not finite.
class Fractional {
public:
    explicit Fractional(const Cell& cell);
    Vec3 operator()(const Vec3& r) const;

private:
    Vec3 column0_, column1_, column2_; // columns of the inverse cell matrix
};

// Replaces the cell by an orthogonal one whose edges are the shortest
// distances between atoms lined up along x, y and z.  Fails ("... do not
// form a cell") when no such distance is found along one of the axes.
void findCubicCell(Structure& s);

// Rotates the cell vectors and every atom by the angle (degrees) about an axis.
enum class Axis { X, Y, Z };
void rotate(Structure& s, Axis axis, double degrees);
