# Physical checks of magnetic_multilayer.dat (awk -f, arguments: table, stdout).
# Columns: glancing_deg theta_deg R_left R_right asymmetry.
function abs(x) { return x < 0 ? -x : x }
function no(msg) { print "magnetic_multilayer: " msg > "/dev/stderr"; bad = 1 }
FILENAME != ARGV[1] || /^#/ { next }
{
    g = $1; rl = $3; rr = $4; as = $5; n++
    if (abs($2 - (90 + g)) > 1e-3) no("theta is not 90 + glancing angle at " g)
    if (rl < 0 || rl > 1 || rr < 0 || rr > 1) no("reflectivity outside [0, 1] at " g)
    if (as < -1 || as > 1) no("asymmetry outside [-1, 1] at " g)
    if (rl + rr > 0 && abs(as - (rl - rr) / (rl + rr)) > 1e-4) no("asymmetry is not (R_L - R_R)/(R_L + R_R) at " g)
    if (n == 1) first = (rl + rr) / 2
    last = (rl + rr) / 2
    if (abs(as) > maxas) maxas = abs(as)
    # First superlattice Bragg peak: period 23 A at 17.54 A wavelength,
    # sin(g) = lambda / (2 * period), about 22.4 degrees.
    if (g > 12 && (rl + rr) / 2 > peak) { peak = (rl + rr) / 2; peakg = g }
}
END {
    if (bad) exit 1
    if (n < 10) { no("too few rows"); exit 1 }
    if (first < 0.1) no("reflectivity at the smallest angle is only " first)
    if (last > first * 1e-2) no("reflectivity does not fall with angle")
    if (peakg < 20 || peakg > 25) no("strongest peak above 12 degrees at " peakg ", not at the first Bragg order (about 22.4)")
    if (maxas < 0.05) no("no magnetic signal: largest |asymmetry| " maxas + 0)
    exit bad
}
