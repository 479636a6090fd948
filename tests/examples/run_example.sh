#!/bin/sh
# Test driver for the scripts in examples/ (registered in CMakeLists.txt here).
#
#   run_example.sh table TESSARIN EXAMPLE.lua WORKDIR
#       Runs the example in an empty WORKDIR, checks that it ends with status 0
#       without error messages, that NAME.dat has a header line ("# col ...")
#       and rows of as many finite numbers, and then runs the physical checks
#       of NAME.awk (beside this script) on the table and the standard output.
#   run_example.sh plot TESSARIN EXAMPLE.lua WORKDIR GNUPLOT
#       Runs the example and its gnuplot script NAME.gp in WORKDIR and checks
#       that NAME.png is a PNG image. Without gnuplot (GNUPLOT empty or not
#       runnable) it exits with 77, which CTest reports as skipped.
#   run_example.sh slabgen SLABGEN EXAMPLE.lua WORKDIR
#       For an example with pasted slabgen lines: runs slabgen on the committed
#       command script and XYZ file, checks that it prints exactly the
#       committed output NAME_slabgen.out (NAME without "_film"), and that the
#       lines after "Command:  buildlayers" appear in the example in order.
set -u

mode=$1 program=$2 example=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "$(dirname "$example")" && pwd)
name=$(basename "$example" .lua)

fail() { echo "FAIL ($name): $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"

run_example() {
    "$program" "$dir/$name.lua" >stdout.txt 2>stderr.txt
    status=$?
    [ "$status" = 0 ] || { cat stdout.txt stderr.txt >&2; fail "exit status $status"; }
    # Element atoms announce their form factor on standard error,
    # differential evolution and the sampler their progress, and the sampler
    # says when its chain is short for its autocorrelation times; anything
    # else there (errors, other warnings) is a fault.
    if grep -v -e '^Using f(q,E) = .* for element [A-Z][a-z]*$' \
            -e '^DE generation [0-9]*: best chi2 [^ ]*, [0-9]* evaluations, [0-9.]* s$' \
            -e '^MCMC step [0-9]* of [0-9]*: acceptance [0-9.]*, [0-9]* evaluations, [0-9.]* s$' \
            -e '^MCMC: the chain after the burn-in (.*) is shorter than 50 autocorrelation times of .*: run more steps$' \
            stderr.txt |
            grep -q .; then
        cat stderr.txt >&2
        fail "unexpected messages on standard error"
    fi
    [ -s "$name.dat" ] || fail "no table $name.dat"
}

case $mode in
table)
    run_example
    awk '
        NR == 1 {
            if ($1 != "#" || NF < 3) { print "line 1 is not a header \"# col col ...\"" > "/dev/stderr"; bad = 1; exit }
            ncol = NF - 1
            next
        }
        {
            if (NF != ncol) { printf "line %d: %d fields, header names %d\n", NR, NF, ncol > "/dev/stderr"; bad = 1; exit }
            for (i = 1; i <= NF; i++)
                if ($i !~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/) {
                    printf "line %d field %d is not a finite number: %s\n", NR, i, $i > "/dev/stderr"; bad = 1; exit
                }
            rows++
        }
        END {
            if (bad) exit 1
            if (rows < 10) { printf "only %d data rows\n", rows > "/dev/stderr"; exit 1 }
        }' "$name.dat" || fail "table $name.dat is malformed"
    if [ -f "$here/$name.awk" ]; then
        awk -f "$here/$name.awk" "$name.dat" stdout.txt || fail "physical checks of $name.awk"
    fi
    ;;
plot)
    gnuplot=${5:-}
    if [ -z "$gnuplot" ] || ! "$gnuplot" -e 'exit' >/dev/null 2>&1; then
        echo "gnuplot not found: plot test skipped"
        exit 77
    fi
    run_example
    "$gnuplot" "$dir/$name.gp" || fail "gnuplot failed on $name.gp"
    [ -s "$name.png" ] || fail "no image $name.png"
    # PNG signature: \211 P N G \r \n \032 \n
    sig=$(od -An -tx1 -N8 "$name.png" | tr -d ' \n')
    [ "$sig" = 89504e470d0a1a0a ] || fail "$name.png is not a PNG image"
    ;;
slabgen)
    base=${name%_film}
    cp "$dir/$base.cmd" "$dir/$base.xyz" . || fail "missing $base.cmd or $base.xyz"
    "$program" "$base.cmd" >slabgen.out 2>slabgen.err || fail "slabgen failed: $(cat slabgen.err)"
    [ -s slabgen.err ] && fail "slabgen wrote to standard error: $(cat slabgen.err)"
    if ! cmp -s slabgen.out "$dir/${base}_slabgen.out"; then
        diff "$dir/${base}_slabgen.out" slabgen.out >&2
        fail "slabgen no longer prints the committed ${base}_slabgen.out"
    fi
    # The layer lines, without their indentation and without empty lines.
    sed -n '/^Command:  buildlayers$/,$p' slabgen.out | sed '1d; s/^[[:space:]]*//; /^$/d' >lines.txt
    [ -s lines.txt ] || fail "slabgen printed no slab lines"
    grep -q 'AddAtom' lines.txt || fail "slabgen printed no AddAtom line"
    sed 's/^[[:space:]]*//' "$dir/$name.lua" >script.txt
    # Each line must occur in the script after the previous one.
    awk 'NR == FNR { want[++n] = $0; next }
         k < n && $0 == want[k + 1] { k++ }
         END { if (k < n) { printf "line not found in order in the script: %s\n", want[k + 1] > "/dev/stderr"; exit 1 } }' \
        lines.txt script.txt || fail "$name.lua does not contain the slabgen lines"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: $name ($mode)"
