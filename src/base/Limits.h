// The largest values and sizes the program accepts from a script, each with
// its unit and the reason for its size.  They lie far beyond any real
// calculation but keep the machine out of trouble: a value beyond a limit is
// refused with a script error before anything is allocated.
#pragma once

namespace tessarin {

namespace limits {

// Photon energy, eV.  Below 1 meV or above 10 MeV the light is no X-ray
// beam any more, and at extreme values k0 = 2 pi E / hc and its powers
// (k0^3 in the dielectric constant) leave the range of doubles.
constexpr double kMinEnergy = 1e-3;
constexpr double kMaxEnergy = 1e7;

// Thickness of a slab or an interface, Angstrom (1 cm).  X-ray films are
// thinner by orders of magnitude; beyond it the phases kz d of the waves
// lose all precision, and near 1e308 they overflow.
constexpr double kMaxThickness = 1e8;

// Scattering factors f1, f2, m1, m2 given as numbers, electrons.  No atom
// comes near (Z <= 118, resonant parts a few hundred at most); far beyond,
// the single-scattering model of a plane of atoms gives reflectivities
// above 1, and near 1e308 the dielectric constants overflow.
constexpr double kMaxFactor = 1e4;

// Mass density of a material, g/cm^3.  The densest element, osmium, has
// 22.6 g/cm^3, and matter compressed in the laboratory not much more;
// far beyond, eps = 1 - (r_e lambda^2 / pi) sum_j n_j f_j leaves any range a
// film calculation is made for, and near 1e300 it overflows.
constexpr double kMaxDensity = 100.0;

// Counts of a chemical formula: every count written after an element or a
// group lies from kMinFormulaCount to kMaxFormulaCount, and groups nest at
// most kMaxFormulaNesting deep.  Real formulas use counts from dopant
// fractions of 1e-4 to a few thousand (proteins) and nest two or three
// groups; within the limits every product of counts lies between 1e-96 and
// 1e96, so the molar mass and the number densities stay ordinary numbers,
// and the formula reader (one level of recursion per group) needs no more
// than a little stack.
constexpr double kMinFormulaCount = 1e-6;
constexpr double kMaxFormulaCount = 1e6;
constexpr int kMaxFormulaNesting = 16;

// Beams of the beam set.  The list costs 32 bytes a beam; a calculation
// needs four matrices of (2N)^2 complex numbers (64 N^2 bytes each), so real
// calculations stop at a few thousand beams.  The limit lets a script list
// the beams of a large radius (SetRadius(800) on a 1 Angstrom cell: 50,949
// beams) while keeping every matrix dimension 2N and every count within int.
constexpr int kMaxBeams = 200000;

// Reciprocal-lattice indices H, K of a single beam: far beyond any lattice
// vector of physical meaning, and H * K stays exact in a double and in int.
constexpr int kMaxBeamIndex = 1000000000;

// Slabs in the slab list (about 100 bytes each).  Real films use hundreds;
// repetition is written in the structure string, not by more slabs.
constexpr int kMaxSlabs = 100000;

// Threads of the calculation queue (vovu.SetThreads, TESSARIN_THREADS).
// Each thread keeps a workspace of its own (every matrix of a calculation),
// so the memory of a queue grows with the count; far more threads than cores
// gain nothing.
constexpr int kMaxThreads = 256;

// Slices of one rough interface.  Each slice costs one full pairing of the
// stack matrices; tens of slices describe any profile.
constexpr int kMaxInterfaceSlices = 10000;

// Residuals of vovu.fit.LM, and residuals times variables (the entries of
// the Jacobian the fit stores: at most 80 MB of doubles).
constexpr int kMaxResiduals = 1000000;
constexpr double kMaxJacobianEntries = 1e7;

// Fit variables.  The simplex search keeps (m + 1) m numbers and calls the
// error function m + 1 times only to start; real fits have tens.
constexpr int kMaxFitVariables = 1000;

// Iterations of vovu.fit.LM and steps of vovu.fit.Iterate (counts are int;
// each costs at least one call of the script's error function, so this is
// already years of fitting).
constexpr int kMaxFitIterations = 1000000000;

// Measured data files (vovu.data.Read): bytes of the file, data lines and
// fields per line.  The file is held in memory while it is read (64 MiB),
// and each data line costs about 40 bytes; real scans have thousands of
// points, detector images read as columns a few hundred thousand.  The
// limits keep a wrongly chosen file (an image, a log) from exhausting the
// memory.
constexpr unsigned long kMaxDataFileBytes = 64ul << 20;
constexpr int kMaxDataRows = 2000000;
constexpr int kMaxDataFields = 100;

// Elements of an array argument (scan points, table columns, model values).
// The interpreter holds 16 bytes per element of an array (1.6 GB at the
// limit) and the program copies it at 8 bytes per element; real arrays hold
// thousands to millions.  The length a table reports can be far larger
// than its contents (a border near 2^60 in a table with t[2^k] = 1), so it
// is checked before anything is reserved for it.
constexpr long long kMaxArrayLength = 100000000;

} // namespace limits

} // namespace tessarin
