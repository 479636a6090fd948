#!/bin/sh
# Installs the library from the build tree into a fresh prefix, builds
# examples/cpp there with find_package(tessarin) alone, runs it, and compares
# its output with the scripts that describe the same samples, run by the
# program: the same numbers to the last bit (same machine, same objects).
# Also: no installed header includes a Lua, MPI or GSL header.
# Usage: installed_example.sh <cmake> <build dir> <source dir> <tessarin program> [<flags>]
# <flags>: the sanitizer options the library was built with (a sanitized
# library needs its runtime linked into the example as well).
set -eu
cmake=$1 build=$2 source=$3 program=$4 flags=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
if grep -rlE '#[[:space:]]*include[[:space:]]*[<"](lua|lauxlib|lualib|luaconf|mpi|gsl/)' \
    "$prefix/include"; then
    echo "installed headers include Lua, MPI or GSL headers (above)" >&2
    exit 1
fi
"$cmake" -S "$source/examples/cpp" -B "$work/example" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
"$cmake" --build "$work/example" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

"$work/example/film_and_crystal" >"$work/library.out"
cd "$source/examples/cpp"
{ "$program" multilayer.lua && "$program" silicon_004.lua; } >"$work/script.out"
if ! cmp "$work/library.out" "$work/script.out"; then
    diff "$work/library.out" "$work/script.out" | head -20 >&2
    exit 1
fi
lines=$(wc -l <"$work/library.out")
[ "$lines" -eq 424 ] || { echo "expected 424 lines, got $lines" >&2; exit 1; }
echo "the installed example prints the scripts' $lines lines"
