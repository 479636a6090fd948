// CScatterMatrix: how plane waves are transmitted through and reflected by a
// piece of film (a slab, a homogeneous layer, a group, the whole stack), in
// the beam basis (index 2g + p; column = incoming, row = outgoing).
#pragma once

#include "base/ComplexMatrix.h"

class CScatterMatrix {
public:
    ComplexMatrix Tf = nullptr; // front -> back transmission
    ComplexMatrix Rb = nullptr; // back -> back reflection
    ComplexMatrix Rf = nullptr; // front -> front reflection
    ComplexMatrix Tb = nullptr; // back -> front transmission
    int N = 0;                  // dimension, 2 * number of beams
    int msMode = 3;             // multiple-scattering mode (MS constant value) for PAIR
    int mAccuracy = 1;          // matrix accuracy (M constant value)
    ComplexMatrix work[6] = {}; // scratch of PAIR, allocated on first need, then kept
    double frontOffset = 0.0;   // Angstrom moved by ShiftReferencePlanes at the front
    double backOffset = 0.0;    // Angstrom moved at the back

    CScatterMatrix() = default;
    explicit CScatterMatrix(int n);
    CScatterMatrix(const CScatterMatrix& other);
    ~CScatterMatrix();

    // Copies the four main matrices (reallocating them when N differs), the
    // modes and the offsets; the work matrices stay as they are.
    CScatterMatrix& operator=(const CScatterMatrix& other);

    void Zero();        // all elements of the four main matrices 0
    void SetIdentity(); // Tf = Tb = 1, Rf = Rb = 0

    // Allocates the six work matrices if they are absent.
    void EnsureWork();

private:
    void Allocate(int n);
    void FreeMain();
    void FreeWork();
};
