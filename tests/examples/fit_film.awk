# Checks of fit_film.lua (awk -f, arguments: table, stdout).
# Table columns: q_invA R_data sigma_R R_start R_lm_alone R_fit. The standard
# output ends with "result: thickness <v> <err> roughness <v> <err> ...
# reduced_chi2 <x> lm_alone_chi2 <x>". The data were made by
# examples/data/make_film_data.py with thickness 187 A, roughness 6.5 A,
# interface 3 A, scale 0.95, background 3e-7.
function abs(x) { return x < 0 ? -x : x }
function no(msg) { print "fit_film: " msg > "/dev/stderr"; bad = 1 }
BEGIN {
    want["thickness"] = 187; want["roughness"] = 6.5; want["interface"] = 3
    want["scale"] = 0.95; want["background"] = 3e-7
}
FILENAME == ARGV[1] && !/^#/ {
    n++
    if ($3 <= 0) no("sigma_R not positive at " $1)
    for (i = 4; i <= 6; i++) if ($i <= 0 || $i > 1) no("model reflectivity outside (0, 1] at " $1)
    if (n > 1 && $1 - q > step) step = $1 - q
    q = $1
    d = ($6 - $2) / $3; fitchi2 += d * d
    d = ($4 - $2) / $3; startchi2 += d * d
    next
}
FILENAME == ARGV[2] && $1 == "result:" {
    found = 1
    for (i = 2; i < NF; i++) {
        if ($i in want) { value[$i] = $(i + 1); error[$i] = $(i + 2) }
        if ($i == "reduced_chi2") reduced = $(i + 1)
        if ($i == "lm_alone_chi2") lmchi2 = $(i + 1)
    }
}
END {
    if (bad) exit 1
    if (!found) { no("no \"result: ...\" line on standard output"); exit 1 }
    # The 187 A film has fringes 2 pi / 187 = 0.034 1/A apart: at least ten
    # points per fringe.
    if (step > 0.0034) no("q_z step " step " too coarse for the fringes")
    # Every parameter within 3 standard errors of the value the data were
    # made with; the errors are those of a well-determined fit.
    for (name in want) {
        if (!(name in value)) { no("no value for " name); continue }
        if (!(error[name] > 0)) no(name " has no positive error: " error[name])
        else if (abs(value[name] - want[name]) > 3 * error[name])
            no(name " = " value[name] " +- " error[name] ", not " want[name] " within 3 errors")
    }
    # The model describes the data within their errors (n - 5 degrees of
    # freedom: a reduced chi2 near 1), recomputed from the table too.
    if (reduced < 0.8 || reduced > 1.3) no("reduced chi2 " reduced " not near 1")
    if (fitchi2 / (n - 5) < 0.8 || fitchi2 / (n - 5) > 1.3) no("chi2 of the table's fit " fitchi2)
    if (fitchi2 > startchi2 / 100) no("fit hardly better than the start model")
    # Levenberg-Marquardt alone from the start ends in a side minimum.
    if (lmchi2 < 100 * n) no("LM alone reached chi2 " lmchi2 ": no side minimum shown")
    exit bad
}
