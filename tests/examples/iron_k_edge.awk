# Physical checks of iron_k_edge.dat (awk -f, arguments: table, stdout).
# Columns: energy_eV bragg001_deg R_001 bragg002_deg R_002.
function abs(x) { return x < 0 ? -x : x }
function no(msg) { print "iron_k_edge: " msg > "/dev/stderr"; bad = 1 }
BEGIN { pi = atan2(0, -1); hc = 12398.326; a = 2.909 }
FILENAME != ARGV[1] || /^#/ { next }
{
    e = $1; n++
    for (i = 3; i <= 5; i += 2)
        if ($i <= 0 || $i > 1) no("reflectivity outside (0, 1] at " e " eV")
    # Bragg's law for the planes of spacing a/L: lambda = 2 (a/L) sin(theta).
    for (L = 1; L <= 2; L++) {
        s = sin($(2 * L) * pi / 180)
        if (abs(2 * (a / L) * s - hc / e) > 1e-4 * hc / e) no("(0 0 " L ") is not at the Bragg angle at " e " eV")
    }
    if (n == 1) { r1first = $3; r2first = $5 }
    if (n == 1 || $3 < r1min) { r1min = $3; e1min = e }
    if (n == 1 || $5 < r2min) { r2min = $5 }
    emin = n == 1 ? e : emin; emax = e
}
END {
    if (bad) exit 1
    if (n < 10) { no("too few rows"); exit 1 }
    if (emin > 7100 || emax < 7130) no("the scan does not cross the Fe K edge (7112 eV)")
    # The anomalous dip of f_Fe: minimum at the edge, and a much deeper
    # relative dip at the superstructure reflection (f_Fe - f_Al) than at the
    # fundamental one (f_Fe + f_Al).
    if (e1min < 7100 || e1min > 7125) no("(0 0 1) minimum at " e1min " eV, not at the Fe K edge")
    if (r1min / r1first > 0.5) no("(0 0 1) dip too shallow: " r1min / r1first)
    if (r1min / r1first >= r2min / r2first) no("(0 0 1) dips less than (0 0 2)")
    exit bad
}
