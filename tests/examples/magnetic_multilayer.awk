# Physical checks of magnetic_multilayer.dat (awk -f, arguments: table, stdout).
# Columns: q_invA glancing_deg R_left R_right asymmetry.
function abs(x) { return x < 0 ? -x : x }
function asin(x) { return atan2(x, sqrt(1 - x * x)) }
function no(msg) { print "magnetic_multilayer: " msg > "/dev/stderr"; bad = 1 }
FILENAME != ARGV[1] || /^#/ { next }
{
    q = $1; g = $2; rl = $3; rr = $4; as = $5; n++
    # q_z = 4 pi sin(glancing) / lambda, lambda = 12398.326 / 707 eV
    lambda = 12398.326 / 707
    if (abs(g - asin(q * lambda / (4 * 3.141592653589793)) * 180 / 3.141592653589793) > 1e-6)
        no("glancing angle does not belong to q_z at " q)
    if (n > 1 && abs(q - lastq - step) > 1e-9 && n > 2) no("q_z not equally spaced at " q)
    if (n > 1) step = q - lastq
    lastq = q
    if (rl < 0 || rl > 1 || rr < 0 || rr > 1) no("reflectivity outside [0, 1] at " q)
    if (as < -1 || as > 1) no("asymmetry outside [-1, 1] at " q)
    if (rl + rr > 0 && abs(as - (rl - rr) / (rl + rr)) > 1e-6) no("asymmetry is not (R_L - R_R)/(R_L + R_R) at " q)
    if (n == 1) first = (rl + rr) / 2
    last = (rl + rr) / 2
    if (abs(as) > maxas) maxas = abs(as)
    # First superlattice Bragg peak: period 23 A, q_z = 2 pi / 23 A = 0.273.
    if (q > 0.15 && (rl + rr) / 2 > peak) { peak = (rl + rr) / 2; peakq = q }
}
END {
    if (bad) exit 1
    if (n < 100) { no("too few rows for the fringes of a 230 A film"); exit 1 }
    # The thickness fringes are 0.027 1/A apart: at least 8 points each.
    if (step > 0.027 / 8) no("q_z step " step " too coarse for the thickness fringes")
    if (first < 0.1) no("reflectivity at the smallest q_z is only " first)
    if (last > first * 1e-2) no("reflectivity does not fall with q_z")
    if (peakq < 0.25 || peakq > 0.30) no("strongest peak above 0.15 1/A at " peakq ", not at the first Bragg order (about 0.273)")
    if (maxas < 0.05) no("no magnetic signal: largest |asymmetry| " maxas + 0)
    exit bad
}
