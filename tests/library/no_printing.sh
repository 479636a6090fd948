#!/bin/sh
# Nothing in the library prints or ends the process: no source outside
# src/script calls printf, fprintf, puts, fputs, putchar, perror, std::cout,
# std::cerr, exit, _exit, quick_exit or abort (snprintf and vsnprintf format
# into memory and are allowed).  A file that may print for a while is listed
# in still_printing (none is); a listed file that no longer matches must
# leave the list.
# Usage: no_printing.sh <source dir>
set -eu
src=$1/src
pattern='(^|[^a-z_])(v?f?printf|f?puts|putchar|perror|_?exit|quick_exit|abort)[[:space:]]*\(|std::(cout|cerr|clog)'
still_printing=""
status=0
for file in $(cd "$src" && find . -path ./script -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort); do
    hits=$(grep -nE "$pattern" "$src/$file" | grep -vE '^[0-9]+:[[:space:]]*//' || true)
    listed=0
    for allowed in $still_printing; do
        [ "$file" = "$allowed" ] && listed=1
    done
    if [ -n "$hits" ] && [ $listed = 0 ]; then
        echo "src/$file prints or ends the process:" >&2
        printf "%s\n" "$hits" >&2
        status=1
    elif [ -z "$hits" ] && [ $listed = 1 ]; then
        echo "src/$file no longer prints: take it off the list in $0" >&2
        status=1
    fi
done
exit $status
