#!/bin/sh
# Output that cannot be written is an error: each case runs a program with its
# standard output sent somewhere it cannot be written (or closed) and checks
# the exit status and the standard error text.  A pipe its reader closed is
# the exception: SIGPIPE ends the program quietly, as usual on Unix.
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

# A pipe closed by its reader (tessarin x.lua | head) ends the program
# quietly by SIGPIPE, as it ends any Unix filter: status 128 + 13 in the
# shell, nothing on standard error.  A program started with SIGPIPE ignored
# gets failed writes instead, and the run ends as for a full disk.  (GNU
# env sets the disposition either way, whatever this shell inherited.)
printf 'for i = 1, 1000000 do print(i) end\n' > many.lua
# pipe NAME WANT_STATUS WANT_STDERR SIGNAL_OPTION: runs tessarin many.lua
# under env SIGNAL_OPTION into a reader that takes one line and leaves
pipe() {
    name=$1 want_status=$2 want_err=$3 option=$4
    sh -c "env $option '$tessarin' many.lua 2> err.txt; echo \$? > status.txt" |
        head -n 1 > /dev/null
    status=$(cat status.txt)
    err=$(cat err.txt)
    if [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ]; then
        echo "FAIL $name: status $status (want $want_status), stderr:"
        cat err.txt
        failures=$((failures + 1))
    fi
}
pipe closed_pipe 141 "" --default-signal=PIPE
pipe closed_pipe_sigpipe_ignored 1 "$lost" --ignore-signal=PIPE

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
