#!/bin/sh
# slabgen on generated inputs too big to keep in the repository: the largest
# atom list sorted and searched for a cell, lines one character over the
# limit (and one at it) in every place a line is read, and a pipe that sends
# zero bytes without ever ending a line.
# Usage: large_inputs.sh SLABGEN
set -u
case $1 in /*) slabgen=$1 ;; *) slabgen=$PWD/$1 ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# --- The largest atom list (100000 atoms), sorted -------------------------
# Names are unique, z takes 97 values in a scrambled order (many equal z).
# Written with six decimals, as savexyz writes, so lines compare as text.
awk 'BEGIN {
    n = 100000; print n; print "generated"
    for (i = 0; i < n; i++)
        printf "A%d %f %f %f\n", i, i % 50, int(i / 50) % 40, ((i * 7919) % 97) * 0.25
}' > big.xyz
printf 'openxyz big.xyz\nsort\nsavexyz sorted.xyz\n' > sort.cmd
"$slabgen" sort.cmd > sort.out 2> sort.err || { fail "sort: status $?"; cat sort.err; }
# Ascending z and the same atoms, each once.
awk 'NR > 3 && $4 + 0 < last { print "line " NR ": z " $4 " after " last; bad = 1 }
     NR > 2 { last = $4 + 0 }
     END { exit bad }' sorted.xyz || fail "sort: z not ascending"
tail -n +3 big.xyz | sort > atoms.want
tail -n +3 sorted.xyz | sort > atoms.got
cmp -s atoms.want atoms.got || fail "sort: the sorted file holds other atoms"
[ "$(head -n 1 sorted.xyz)" = 100000 ] || fail "sort: count line $(head -n 1 sorted.xyz)"

# --- The largest lattice: findcubiccell ------------------------------------
# 50 x 40 x 50 sites spaced 2.5, 3 and 3.5, in a scrambled order.
awk 'BEGIN {
    print 100000; print "lattice"
    for (s = 0; s < 100000; s++) {
        t = (s * 7919) % 100000
        printf "B %f %f %f\n", (t % 50) * 2.5, (int(t / 50) % 40) * 3, int(t / 2000) * 3.5
    }
}' > lattice.xyz
printf 'openxyz lattice.xyz\nfindcubiccell\nprintunitcellvectors\n' > cell.cmd
"$slabgen" cell.cmd 2>&1 | tail -n 3 > cell.got
printf '  vector a: (2.500000 0.000000 0.000000)
  vector b: (0.000000 3.000000 0.000000)
  vector c: (0.000000 0.000000 3.500000)
' > cell.want
cmp -s cell.want cell.got || { fail "findcubiccell:"; cat cell.got; }

# --- Lines over the limit ---------------------------------------------------
# A line of n blanks (or of other characters: repeat N CHAR).
repeat() {
    awk -v n="$1" -v c="$2" 'BEGIN { s = c; while (length(s) < n) s = s s; printf "%s", substr(s, 1, n) }'
}
{ printf '1'; repeat 65535 ' '; printf '\ncomment\nFe 0 0 0\n'; } > count_longest.xyz
{ printf '1'; repeat 65536 ' '; printf '\ncomment\nFe 0 0 0\n'; } > count_long.xyz
{ printf '1\n'; repeat 65537 c; printf '\nFe 0 0 0\n'; } > comment_long.xyz
{ printf '2\ncomment\nFe 0 0 0\nFe 1 1 1'; repeat 65537 ' '; printf '\n'; } > atom_long.xyz
{ printf '1\ncomment\n'; repeat 65000 N; printf ' 0 0 0\n'; } > name_long.xyz
{ printf 'atomdistance 0.1\n# a comment\n'; repeat 65537 '#'; printf '\nsort\n'; } > script_long.cmd
{ printf '# a comment\n'; repeat 65536 '#'; printf '\nsort\n'; } > script_longest.cmd
printf 'pause\n' > pause.cmd
repeat 65537 x > pause_long.txt
repeat 65536 x > pause_longest.txt
mkfifo endless.xyz

long='is longer than 65536 characters'
# check NAME WANT_STATUS WANT_STDERR SHELL_COMMAND
check() {
    name=$1 want_status=$2 want_err=$3
    shift 3
    sh -c "$*" > out.txt 2> err.txt
    status=$?
    if [ "$status" != "$want_status" ] || [ "$(cat err.txt)" != "$want_err" ]; then
        fail "$name: status $status (want $want_status), stderr:"
        cat err.txt
        echo "--- want:"
        printf '%s\n' "$want_err"
    fi
}
opening() { printf 'openxyz %s\n' "$1" > "$1.cmd"; }
for f in count_longest count_long comment_long atom_long name_long endless; do opening $f.xyz; done

check count_longest 0 "" "'$slabgen' count_longest.xyz.cmd"
check count_long 1 "Error: openxyz: line 1 of count_long.xyz (the atom count) $long" \
    "'$slabgen' count_long.xyz.cmd"
check comment_long 1 "Error: openxyz: line 2 of comment_long.xyz (the comment) $long" \
    "'$slabgen' comment_long.xyz.cmd"
check atom_long 1 "Error: openxyz: line 4 of atom_long.xyz (atom no. 1) $long" \
    "'$slabgen' atom_long.xyz.cmd"
check name_long 0 "" "'$slabgen' name_long.xyz.cmd" # a long name is still read
check script_long 1 "Error: line 3 of the script $long" "'$slabgen' script_long.cmd"
check script_longest 0 "" "'$slabgen' script_longest.cmd"
check pause_long 1 "Error: pause: the line on standard input $long" \
    "'$slabgen' pause.cmd < pause_long.txt"
check pause_longest 0 "" "'$slabgen' pause.cmd < pause_longest.txt"
# The pipe gets 16 MiB of zero bytes and no line end; slabgen must stop after
# the first 65537 (the writer then ends on the closed pipe), not hold them
# all and report a count it could not read.
head -c 16777216 /dev/zero > endless.xyz 2> /dev/null &
writer=$!
check endless 1 "Error: openxyz: line 1 of endless.xyz (the atom count) $long" \
    "'$slabgen' endless.xyz.cmd"
# Should slabgen not have opened the pipe, the writer still waits for it.
kill "$writer" 2> /dev/null
wait "$writer" 2> /dev/null

[ "$failures" = 0 ] && echo "all large inputs passed"
exit $failures
