# Checks of fit_lab_xrr.lua (awk -f, arguments: table, stdout; run in the
# example's folder, which also holds fit_lab_xrr_profile.dat).
# Table columns: q_invA two_theta_deg rate_cps sigma_cps fit_cps residual.
# The standard output ends with "result: <name> <value> <error> <lower>
# <upper> ... reduced_chi2 <x>" (lower and upper: the 15.87 % and 84.13 %
# quantiles of the sampled posterior). The data were made by
# examples/data/make_lab_xrr_data.py with the values in want[] below; the
# oxide and the wafer's roughness are fixed at their true values.
function abs(x) { return x < 0 ? -x : x }
function no(msg) { print "fit_lab_xrr: " msg > "/dev/stderr"; bad = 1 }
BEGIN {
    want["cap"] = 32; want["thickness"] = 215; want["density"] = 16.3
    want["surface"] = 4.5; want["top"] = 4.0; want["bottom"] = 3.0
    want["scale"] = 0.92; want["background"] = 0.4; want["offset"] = 0.003
    free = 9
}
FILENAME == ARGV[1] && !/^#/ {
    n++
    if ($4 <= 0) no("sigma not positive at " $1)
    if ($5 <= 0) no("model rate not positive at " $1)
    # q_z = 4 pi sin(theta) / lambda with the file's 1.540598 A
    q = 4 * 3.141592653589793 * sin($2 / 2 * 3.141592653589793 / 180) / 1.540598
    if (abs(q / $1 - 1) > 1e-9) no("q_z " $1 " is not the 2theta " $2 " converted")
    if (abs(($3 - $5) / $4 - $6) > 1e-6 * (abs($6) + 1)) no("residual column wrong at " $1)
    chi2 += $6 * $6
    next
}
FILENAME == ARGV[2] && $1 == "result:" {
    found = 1
    for (i = 2; i < NF; i++) {
        if ($i in want) {
            value[$i] = $(i + 1); error[$i] = $(i + 2); lower[$i] = $(i + 3); upper[$i] = $(i + 4)
        }
        if ($i == "reduced_chi2") reduced = $(i + 1)
    }
}
END {
    if (bad) exit 1
    if (!found) { no("no \"result: ...\" line on standard output"); exit 1 }
    # 586 of the 591 points lie in the q_z range the example keeps.
    if (n != 586) no(n " points in the table, not the 586 in range")
    for (name in want) {
        if (!(name in value)) { no("no value for " name); continue }
        # Every free parameter within 3 standard errors of the value the
        # data were made with, and within 3 half-widths of the sampled 68 %
        # interval of that interval's middle.
        if (!(error[name] > 0)) no(name " has no positive error: " error[name])
        else if (abs(value[name] - want[name]) > 3 * error[name])
            no(name " = " value[name] " +- " error[name] ", not " want[name] " within 3 errors")
        half = (upper[name] - lower[name]) / 2
        if (!(half > 0)) no(name " has an empty posterior interval")
        else if (abs((upper[name] + lower[name]) / 2 - want[name]) > 3 * half)
            no(name " posterior [" lower[name] ", " upper[name] "] far from " want[name])
    }
    # Poisson noise on a model that fits: a reduced chi2 near 1 (n - 9
    # degrees of freedom), recomputed from the table's residuals too.
    if (reduced < 0.8 || reduced > 1.3) no("reduced chi2 " reduced " not near 1")
    if (chi2 / (n - free) < 0.8 || chi2 / (n - free) > 1.3) no("chi2 of the table " chi2)
    # The depth profile: vacuum in front, the Ta film (its delta at the
    # fitted density: 3.876e-5 at 16.3 g/cm^3, examples/data/optical_constants.lua)
    # in the middle of the film, silicon deep down.
    file = "fit_lab_xrr_profile.dat"
    while ((getline line < file) > 0) {
        if (line ~ /^#/) continue
        split(line, f)
        if (f[1] == -20) front = f[2]
        if (f[1] == 137.5) film = f[2]
        if (f[1] == 280) deep = f[2]
    }
    if (!(abs(front) < 1e-8)) no("delta in front of the surface " front)
    if (!(abs(film / 3.876e-5 - 1) < 0.01)) no("delta inside the Ta film " film)
    if (!(abs(deep / 7.577e-6 - 1) < 0.01)) no("delta deep in the wafer " deep)
    exit bad
}
