#!/bin/sh
# Every symbol the library defines for its users is in namespace tessarin:
# the strong global symbols (nm types T, D, R, B) of the static and the
# shared library, demangled, other than the linker's own and those a
# sanitizer adds for its own bookkeeping (__odr_asan.*, __asan_*, ...).  Template
# instances of the standard library are weak (W, V) and not looked at.
# Usage: symbols.sh <nm> <library>...
set -eu
nm=$1
shift
status=0
for library in "$@"; do
    outside=$("$nm" -C --defined-only "$library" |
        awk '$2 ~ /^[TDRB]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
        grep -vE '^((typeinfo|typeinfo name|vtable|VTT|construction vtable for .* in|guard variable|non-virtual thunk|virtual thunk) (for|to) )?tessarin::' |
        grep -vxE '_init|_fini|_edata|_end|__bss_start' |
        grep -vE '^(__odr_asan[._]|__asan_|__ubsan_|__sanitizer_|__tsan_)' || true)
    if [ -n "$outside" ]; then
        echo "$library: symbols outside namespace tessarin:" >&2
        echo "$outside" | head -40 >&2
        status=1
    fi
done
exit $status
