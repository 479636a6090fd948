#!/usr/bin/env python3
"""Writes src/atoms/ElementData.cpp: the built-in element table of tessarin.

Sources (Debian packages, installed with apt-get when missing):
  - python3-xraydb: xraydb.sqlite, table Chantler.  One row per element
    (id = Z) with JSON lists `energy` (eV), `f1` and `f2` (electrons).  The
    package stores f1 - Z with the relativistic (corr_cl35) and nuclear
    Thomson (corr_nucl) corrections folded in; we store the tabulated f1
    itself, f1 = stored + Z - corr_cl35 - corr_nucl, which tends to Z at high
    energy (1.0 for H, 26.004 for Fe), and the two corrections beside it.
    Each correction is one energy-independent number per element (columns
    corr_cl35 and corr_nucl of the row, in electrons): the relativistic
    correction in its 3/5 Cromer-Liberman form (the one folded into the
    package's f1; the row's corr_henke holds another estimate, not used), and
    the nuclear Thomson term, -Z^2 m_e / M (M the molar mass in atomic mass
    units).
  - libxray-scattering-perl: cromann.db, a Perl Storable hash keyed by the
    lower-case element symbol with the Cromer-Mann coefficients in the order
    a1, b1, a2, b2, a3, b3, a4, b4, c.  Taken as published; note that the
    plutonium row sums to f0(0) = 89 rather than 94.

  - python3-xraydb: xraydb.sqlite, table elements: the molar mass (g/mol)
    of Z = 1 to 98 (standard atomic weights; for elements without stable
    isotopes the mass of a long-lived isotope).

Output: the 118 rows of ElementTable (Z = 99 to 118 with zero
coefficients), the molar masses (0 for Z = 99 to 118), the forward
corrections (f_rel, f_NT) of Z = 1 to 92, and the anomalous points
(E, f1, f2) of Z = 1 to 92 from 10 eV to 432.945 keV as 32-bit floats in one
array, with an array of 93 boundaries.  The two points of an absorption edge, equal in the source or
after rounding to float32, are kept one float step apart, so the energies of
each element increase strictly.  Usage:
    python3 tools/generate_element_data.py [output path]
"""

import json
import os
import sqlite3
import struct
import subprocess
import sys

XRAYDB = "/usr/lib/python3/dist-packages/xraydb/xraydb.sqlite"
CROMANN = "/usr/share/perl5/Xray/Scattering/cromann.db"
PACKAGES = {XRAYDB: "python3-xraydb", CROMANN: "libxray-scattering-perl"}

SYMBOLS = (
    "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn "
    "Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce "
    "Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn "
    "Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr Rf Db Sg Bh Hs Mt Ds Rg Uub Uut "
    "Uuq Uup Uuh Uus Uuo"
).split()
assert len(SYMBOLS) == 118

CROMANN_LAST_Z = 98
ANOMALOUS_LAST_Z = 92
ENERGY_MIN = 10.0  # eV
ENERGY_MAX = 432945.0  # eV

# Rows the program's documentation quotes (a1..a4, c, b1..b4): the data must
# match them.
CHECKED_ROWS = {
    1: (0.493002, 0.322912, 0.140191, 0.04081, 0.003038, 10.5109, 26.1257, 3.14236, 57.7997),
    6: (2.31, 1.02, 1.5886, 0.865, 0.2156, 20.8439, 10.2075, 0.5687, 51.6512),
    8: (3.0485, 2.2868, 1.5463, 0.867, 0.2508, 13.2771, 5.7011, 0.3239, 32.9089),
    26: (11.7695, 7.3573, 3.5222, 2.3045, 1.0369, 4.7611, 0.3072, 15.3535, 76.8805),
    92: (36.0228, 23.4128, 14.9491, 4.188, 13.3966, 0.5293, 3.3253, 16.0927, 100.613),
    98: (36.9185, 25.1995, 18.3317, 4.24391, 13.2674, 0.437533, 3.00775, 12.4044, 83.7881),
}


def ensure_packages():
    missing = sorted({PACKAGES[p] for p in PACKAGES if not os.path.exists(p)})
    if not missing:
        return
    print("installing " + " ".join(missing), file=sys.stderr)
    root = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(root + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(root + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                   check=True, env=env)


def package_version(name):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                            capture_output=True, text=True)
    return result.stdout.strip() or "unknown"


def read_cromann():
    """{lower-case symbol: [a1, b1, a2, b2, a3, b3, a4, b4, c]} via perl."""
    program = ('use Storable; my $h = retrieve($ARGV[0]); '
               'for my $k (sort keys %$h) { print join(" ", $k, @{$h->{$k}}), "\\n"; }')
    out = subprocess.run(["perl", "-e", program, CROMANN], capture_output=True, text=True,
                         check=True).stdout
    table = {}
    for line in out.splitlines():
        fields = line.split()
        table[fields[0]] = [float(v) for v in fields[1:]]
    return table


def element_rows(cromann):
    rows = []
    for z, symbol in enumerate(SYMBOLS, start=1):
        if z <= CROMANN_LAST_Z:
            a1, b1, a2, b2, a3, b3, a4, b4, c = cromann[symbol.lower()]
            coefficients = (a1, a2, a3, a4, c, b1, b2, b3, b4)
        else:
            coefficients = (0.0,) * 9
        if z in CHECKED_ROWS and tuple(coefficients) != CHECKED_ROWS[z]:
            sys.exit("cromann.db: coefficients of %s differ from the expected row: %s"
                     % (symbol, coefficients))
        rows.append((symbol, z, coefficients))
    return rows


# Molar masses the data must reproduce (g/mol, standard atomic weights).
CHECKED_MASSES = {1: 1.0078, 8: 15.999, 14: 28.085, 26: 55.845, 92: 238.029}

# Forward corrections (f_rel, f_NT) the data must reproduce (electrons).
CHECKED_CORRECTIONS = {1: (0.0, -0.00054423), 26: (-0.0678, -0.0066403),
                       79: (-1.0134, -0.017382), 92: (-1.494, -0.019507)}


def molar_masses():
    """[molar mass in g/mol for Z = 1 .. 118], 0 where the database has none."""
    db = sqlite3.connect(XRAYDB)
    masses = [0.0] * len(SYMBOLS)
    for z, symbol, mass in db.execute("select atomic_number, element, molar_mass from elements"):
        if 1 <= z <= len(SYMBOLS):
            if symbol != SYMBOLS[z - 1]:
                sys.exit("xraydb.sqlite: element %d is %s, expected %s" % (z, symbol, SYMBOLS[z - 1]))
            masses[z - 1] = float(mass)
    for z, mass in CHECKED_MASSES.items():
        if abs(masses[z - 1] - mass) > 1e-3:
            sys.exit("xraydb.sqlite: molar mass of %s is %g, expected %g"
                     % (SYMBOLS[z - 1], masses[z - 1], mass))
    return masses


def to_float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def next_float32(x):
    """The smallest 32-bit float above the positive 32-bit float x."""
    bits = struct.unpack("<I", struct.pack("<f", x))[0]
    return struct.unpack("<f", struct.pack("<I", bits + 1))[0]


def float_text(x):
    """Shortest decimal text that reads back as the same 32-bit float."""
    target = to_float32(x)
    for digits in range(1, 10):
        text = "%.*g" % (digits, target)
        if to_float32(float(text)) == target:
            break
    if "e" in text:
        mantissa, exponent = text.split("e")
        text = mantissa + "e" + str(int(exponent))
    return text


def forward_corrections():
    """[(f_rel, f_NT)] in electrons for Z = 1 .. 92 (see the module comment)."""
    db = sqlite3.connect(XRAYDB)
    corrections = []
    for z in range(1, ANOMALOUS_LAST_Z + 1):
        row = db.execute("select element, corr_cl35, corr_nucl from Chantler where id = ?",
                         (z,)).fetchone()
        if row is None or row[0] != SYMBOLS[z - 1]:
            sys.exit("xraydb.sqlite: no Chantler row for Z = %d" % z)
        corrections.append((float(row[1]), float(row[2])))
    for z, expected in CHECKED_CORRECTIONS.items():
        if corrections[z - 1] != expected:
            sys.exit("xraydb.sqlite: corrections of %s are %s, expected %s"
                     % (SYMBOLS[z - 1], corrections[z - 1], expected))
    return corrections


def anomalous_points():
    """[(Z, [(E, f1, f2), ...])] for Z = 1 .. 92, f1 including Z."""
    db = sqlite3.connect(XRAYDB)
    lists = []
    for z in range(1, ANOMALOUS_LAST_Z + 1):
        row = db.execute("select element, energy, f1, f2, corr_cl35, corr_nucl "
                         "from Chantler where id = ?", (z,)).fetchone()
        if row is None or row[0] != SYMBOLS[z - 1]:
            sys.exit("xraydb.sqlite: no Chantler row for Z = %d" % z)
        energy, f1, f2 = (json.loads(v) for v in row[1:4])
        correction = row[4] + row[5]
        points = []
        for e, a, b in zip(energy, f1, f2):
            if not ENERGY_MIN <= e <= ENERGY_MAX:
                continue
            e = to_float32(e)
            if points and e <= points[-1][0]:
                # The two sides of an absorption edge: equal in the source or
                # in float32.  Keep both, one float step apart.
                if points[-1][0] - e > 1e-4 * e:
                    sys.exit("%s: energies decrease at %g eV" % (SYMBOLS[z - 1], e))
                e = next_float32(points[-1][0])
            points.append((e, to_float32(a + z - correction), to_float32(b)))
        lists.append((z, points))
    return lists


def write_source(path, rows, masses, corrections, lists):
    out = []
    out.append("// Built-in element data: the f0 coefficients of all 118 elements and the")
    out.append("// anomalous scattering factors f1 (including Z), f2 of Z = 1 to 92.")
    out.append("//")
    out.append("// Generated by tools/generate_element_data.py; do not edit.  Regenerate with")
    out.append("//   python3 tools/generate_element_data.py src/atoms/ElementData.cpp")
    out.append("// from the Debian packages python3-xraydb %s (xraydb.sqlite, Chantler's"
               % package_version("python3-xraydb"))
    out.append("// tabulation of f1, f2) and libxray-scattering-perl %s (cromann.db, the"
               % package_version("libxray-scattering-perl"))
    out.append("// Cromer-Mann coefficients of the International Tables, Vol. C, 6.1.1.4).")
    out.append("// Molar masses from the same xraydb.sqlite (table elements).")
    out.append("// f1 is the tabulated value without the relativistic and nuclear Thomson")
    out.append("// corrections, which follow as one pair per element; points from 10 eV to")
    out.append("// 432.945 keV, stored as 32-bit floats.")
    out.append('#include "atoms/Elements.h"')
    out.append("")
    out.append("namespace tessarin {")
    out.append("")
    out.append("// symbol, Z, a1, a2, a3, a4, c, b1, b2, b3, b4")
    out.append("const CElement ElementTable[kElementCount] = {")
    for symbol, z, c in rows:
        out.append('    {"%s", %d, {%s}},' % (symbol, z, ", ".join("%.10g" % v for v in c)))
    out.append("};")
    out.append("")
    out.append("// Molar mass per element, g/mol; 0 where none is known.")
    out.append("const double ElementMolarMass[kElementCount] = {")
    for i in range(0, len(masses), 8):
        out.append("    " + ", ".join("%.10g" % m for m in masses[i:i + 8]) + ",")
    out.append("};")
    out.append("")
    out.append("// f_rel (relativistic, 3/5 Cromer-Liberman), f_NT (nuclear Thomson) per")
    out.append("// element, electrons, independent of energy.")
    out.append("const CForwardCorrection ForwardCorrections[kAnomalousElementCount] = {")
    for z, (rel, nucl) in enumerate(corrections, start=1):
        out.append("    {%.10g, %.10g}, // %s" % (rel, nucl, SYMBOLS[z - 1]))
    out.append("};")
    out.append("")
    bounds = [0]
    for _, points in lists:
        bounds.append(bounds[-1] + len(points))
    out.append("// The points of Z = i + 1 are AnomalousPoints[AnomalousBounds[i] .. "
               "AnomalousBounds[i + 1] - 1].")
    out.append("const int32_t AnomalousBounds[kAnomalousElementCount + 1] = {")
    for i in range(0, len(bounds), 10):
        out.append("    " + ", ".join(str(b) for b in bounds[i:i + 10]) + ",")
    out.append("};")
    out.append("")
    out.append("// E (eV), f1, f2 (electrons) per point.")
    out.append("const float AnomalousPoints[][3] = {")
    for z, points in lists:
        out.append("    // %s" % SYMBOLS[z - 1])
        line = "   "
        for point in points:
            item = " {%s}," % ",".join(float_text(v) for v in point)
            if len(line) + len(item) > 100:
                out.append(line)
                line = "   "
            line += item
        out.append(line)
    out.append("};")
    out.append("")
    out.append("} // namespace tessarin")
    out.append("")
    with open(path, "w") as f:
        f.write("\n".join(out))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src/atoms/ElementData.cpp")
    ensure_packages()
    rows = element_rows(read_cromann())
    lists = anomalous_points()
    write_source(path, rows, molar_masses(), forward_corrections(), lists)
    print("%s: %d elements, %d anomalous points" % (path, len(rows),
                                                   sum(len(p) for _, p in lists)))


if __name__ == "__main__":
    main()
