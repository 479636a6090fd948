# Checks of multilayer_fit.lua (awk -f, arguments: table, stdout).
# Table columns: q_invA R_data R_start R_fit. The standard output ends
# with "result: period <A> ratio <W fraction>"; the synthetic data were made
# with period 50 A and W fraction 0.4 (2 % noise).
function abs(x) { return x < 0 ? -x : x }
function no(msg) { print "multilayer_fit: " msg > "/dev/stderr"; bad = 1 }
FILENAME == ARGV[1] && !/^#/ {
    n++
    for (i = 2; i <= 4; i++) if ($i <= 0 || $i > 1) no("reflectivity outside (0, 1] at " $1)
    d = log($4 / $2); fitss += d * d
    d = log($3 / $2); startss += d * d
    next
}
FILENAME == ARGV[2] && $1 == "result:" && $2 == "period" && $4 == "ratio" {
    period = $3; ratio = $5; found = 1
}
END {
    if (bad) exit 1
    if (!found) { no("no \"result: period ... ratio ...\" line on standard output"); exit 1 }
    if (abs(period - 50) > 0.05) no("period " period " A, not 50 A within 0.05")
    if (abs(ratio - 0.4) > 0.003) no("W fraction " ratio ", not 0.4 within 0.003")
    # The fitted curve follows the data to about the noise level (2 %), far
    # better than the start model.
    if (fitss / n > 0.02 ^ 2) no("fitted curve deviates: mean squared log residual " fitss / n)
    if (fitss > startss / 100) no("fit hardly better than the start model")
    exit bad
}
