# Physical checks of srtio3_film.dat (awk -f, arguments: table, stdout).
# Columns: L glancing_deg q_invA R.
function abs(x) { return x < 0 ? -x : x }
function no(msg) { print "srtio3_film: " msg > "/dev/stderr"; bad = 1 }
BEGIN { pi = atan2(0, -1); hc = 12398.326; a = 3.905; e = 8047.8 }
FILENAME != ARGV[1] || /^#/ { next }
{
    L = $1; r = $4; n++
    if (r <= 0 || r > 1) no("reflectivity outside (0, 1] at L = " L)
    if (abs($3 - 2 * pi * L / a) > 1e-4) no("q is not 2 pi L / a at L = " L)
    # Bragg's law along the rod: q = 2 k0 sin(glancing).
    if (abs(2 * (2 * pi * e / hc) * sin($2 * pi / 180) - $3) > 1e-4) no("glancing angle does not match q at L = " L)
    if (L > 0.9 && L < 1.1 && r > p1) p1 = r
    if (L > 1.9 && L < 2.1 && r > p2) { p2 = r; l2 = L }
    # The side maxima between the peaks, without the first one beside each
    # peak (at L = 1 +- 1.5/8 and 2 -+ 1.5/8), which a fine scan resolves.
    if (L > 1.25 && L < 1.75 && r > mid) mid = r
}
END {
    if (bad) exit 1
    if (n < 10) { no("too few rows"); exit 1 }
    # Bragg peaks at integer L stand far above the Laue side maxima between
    # them; (0 0 2) (all planes in phase) is stronger than (0 0 1).
    if (abs(l2 - 2) > 0.03) no("(0 0 2) maximum at L = " l2)
    if (p1 < 2 * mid || p2 < 10 * mid) no("no Bragg peaks above the side maxima (" p1 ", " p2 " vs " mid ")")
    if (p2 < p1) no("(0 0 2) weaker than (0 0 1)")
    exit bad
}
