# Shared set-up for scripts/run and scripts/test (sourced, not run).
#
# On a fresh Debian 12 machine this installs the packages the build needs,
# fetches Debian's lua5.3 source package into build/third_party/ and
# configures and builds the project with CMake.  Every step checks first
# whether it has anything to do, so a second run takes seconds.

set -euo pipefail

TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${TESSARIN_BUILD_DIR:-$TOP/build}
LUA_DIR=$TOP/build/third_party/lua5.3

PACKAGES=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libgsl-dev
          libcerf-dev libopenblas-dev liblapack-dev dpkg-dev python3 gnuplot-nox)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$p"
    done
}

apt_updated=0
apt_update_once() {
    if [ "$apt_updated" = 0 ]; then
        as_root apt-get update -qq
        apt_updated=1
    fi
}

install_packages() {
    local missing
    missing=$(missing_packages)
    [ -z "$missing" ] && return 0
    echo "setup: installing Debian packages:" $missing >&2
    apt_update_once
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

# apt-get source needs deb-src entries.  Derive them from the machine's own
# binary entries, in whichever form they are written (one-line sources.list
# or deb822 .sources), so that no host name is written by us.
enable_source_entries() {
    local dir=/etc/apt/sources.list.d
    if grep -rqsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list "$dir"/*.list ||
       grep -rqsE '^[[:space:]]*Types:.*deb-src' "$dir"/*.sources; then
        return 0
    fi
    echo "setup: enabling Debian source entries" >&2
    local f
    for f in /etc/apt/sources.list "$dir"/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f"
    done | as_root tee "$dir/tessarin-src.list" >/dev/null
    for f in "$dir"/*.sources; do
        [ -f "$f" ] || continue
        case "$f" in *tessarin-src.sources) continue ;; esac
        # deb822 stanzas: keep those whose Types include deb, retype them.
        awk 'BEGIN { RS=""; ORS="\n\n" }
             /(^|\n)Types:[^\n]*(^|[[:space:]])deb([[:space:]]|$)/ {
                 sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done | as_root tee "$dir/tessarin-src.sources" >/dev/null
    apt_updated=0
    apt_update_once
}

fetch_lua_source() {
    [ -f "$LUA_DIR/src/lua.h" ] && return 0
    enable_source_entries
    apt_update_once
    echo "setup: fetching the lua5.3 source package" >&2
    local tmp
    tmp=$(mktemp -d "$TOP/build/third_party/fetch.XXXXXX")
    (cd "$tmp" && apt-get source --download-only lua5.3 >&2 &&
        dpkg-source --no-check -x ./lua5.3_*.dsc unpacked >&2)
    rm -rf "$LUA_DIR"
    mv "$tmp/unpacked" "$LUA_DIR"
    rm -rf "$tmp"
}

configure_and_build() {
    local dir=$1; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$TOP" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >&2
    fi
    # The build log is shown only when something fails, so a run with nothing
    # to do stays quiet.
    if ! cmake --build "$dir" -j "$(nproc)" > "$dir/build.log" 2>&1; then
        cat "$dir/build.log" >&2
        echo "setup: the build failed (log in $dir/build.log)" >&2
        exit 1
    fi
}

setup_all() {
    install_packages
    mkdir -p "$TOP/build/third_party"
    fetch_lua_source
    configure_and_build "$BUILD_DIR" "$@"
}
