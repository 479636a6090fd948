#!/bin/sh
# Tests of the generated example data in examples/data/ (registered in
# CMakeLists.txt here).
#
#   film_data.sh generator PYTHON DATADIR WORKDIR
#       Runs make_film_data.py and make_lab_xrr_data.py into an empty WORKDIR
#       and checks that they write exactly the committed files
#       (film_on_substrate.dat, film_on_substrate_model.dat, ta_film_lab.xrdml,
#       ta_film_lab_model.dat): the shipped data are what the shipped scripts
#       make. Without python3 (PYTHON empty or not runnable) it exits with 77,
#       which CTest reports as skipped.
#   film_data.sh constants TESSARIN DATADIR WORKDIR
#       Runs optical_constants.lua and checks that every line it prints after
#       "# for GENERATOR" (tessarin's optical constants of that generator's
#       sample) stands in GENERATOR as it is: each generator models the
#       sample tessarin models.
set -u

mode=$1 program=$2 data=$3 work=$4

fail() { echo "FAIL (film data, $mode): $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot make $work"

case $mode in
generator)
    if [ -z "$program" ] || ! "$program" -c 'pass' >/dev/null 2>&1; then
        echo "python3 not found: generator test skipped"
        exit 77
    fi
    "$program" "$data/make_film_data.py" --output-dir . || fail "make_film_data.py failed"
    "$program" "$data/make_lab_xrr_data.py" --output-dir . || fail "make_lab_xrr_data.py failed"
    for f in film_on_substrate.dat film_on_substrate_model.dat ta_film_lab.xrdml \
             ta_film_lab_model.dat; do
        if ! cmp -s "$f" "$data/$f"; then
            diff "$data/$f" "$f" | head -20 >&2
            fail "the generator no longer writes the committed $f"
        fi
    done
    ;;
constants)
    "$program" "$data/optical_constants.lua" >constants.txt 2>stderr.txt ||
        fail "optical_constants.lua failed: $(cat stderr.txt)"
    [ -s stderr.txt ] && fail "optical_constants.lua wrote to standard error: $(cat stderr.txt)"
    grep -q '_DELTA = ' constants.txt || fail "optical_constants.lua printed no constants"
    generator=
    while IFS= read -r line; do
        case $line in
        "# for "*) generator=${line#"# for "}; continue ;;
        esac
        [ -n "$generator" ] || fail "optical_constants.lua printed a line before naming a generator: $line"
        grep -qxF -- "$line" "$data/$generator" ||
            fail "$generator lacks the line printed by optical_constants.lua: $line"
    done <constants.txt
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: film data ($mode)"
