#!/bin/sh
# Output that cannot be written is an error: each case runs a program with its
# standard output sent somewhere it cannot be written (or closed) and checks
# the exit status and the standard error text.
# Usage: write_failures.sh TESSARIN SLABGEN
set -u
tessarin=$1
slabgen=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

printf 'print("result 1")\n' > prints.lua
printf 'io.write(string.rep("x", 100000))\nos.exit(0)\n' > exits.lua
printf 'local x = 1\n' > silent.lua
printf 'io.write("partial")\nSetLMAX(8)\n' > fatal.lua
printf 'print("a")\nerror("stop")\n' > fails.lua
printf '1\n\nFe 0 0 0\n' > one.xyz
printf 'openxyz one.xyz\nunitcell 2 2 2\nbuildlayers 1\n' > layers.cmd

lost='Error: Could not write standard output'
failures=0
# check NAME WANT_STATUS WANT_STDERR COMMAND...: runs COMMAND (a shell text)
check() {
    name=$1 want_status=$2 want_err=$3
    shift 3
    sh -c "$*" 2> err.txt
    status=$?
    err=$(cat err.txt)
    if [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ]; then
        echo "FAIL $name: status $status (want $want_status), stderr:"
        cat err.txt
        echo "--- want:"
        printf '%s\n' "$want_err"
        failures=$((failures + 1))
    fi
}

check full_disk 1 "$lost" "'$tessarin' prints.lua > /dev/full"
check closed 1 "$lost" "'$tessarin' prints.lua >&-"
check os_exit_full 1 "$lost" "'$tessarin' exits.lua > /dev/full"
check os_exit_closed 1 "$lost" "'$tessarin' exits.lua >&-"
check nothing_written 0 "" "'$tessarin' silent.lua > /dev/full"
check script_error_full 1 "Error while executing the script: fails.lua:2: stop
$lost" "'$tessarin' fails.lua > /dev/full"
check fatal_full 1 "Error in SetLMAX: LMAX > 7. Table Denom in XMAT and table ELM does not support larger L
$lost" "'$tessarin' fatal.lua > /dev/full"
check slabgen_full 1 "$lost" "'$slabgen' layers.cmd > /dev/full"
check slabgen_closed 1 "$lost" "'$slabgen' layers.cmd >&-"

# A fatal message after unterminated text starts on its own line, in a file
# shared by both streams.
"$tessarin" fatal.lua > both.txt 2>&1
printf 'partial\nError in SetLMAX: LMAX > 7. Table Denom in XMAT and table ELM does not support larger L' > want.txt
if ! cmp -s both.txt want.txt; then
    echo "FAIL own_line:"
    cat both.txt
    failures=$((failures + 1))
fi

exit $failures
