# Shared set-up for scripts/run and scripts/test (sourced, not run).
#
# On a fresh Debian 12 machine this installs the packages the build needs,
# fetches Debian's lua5.3 source package into build/third_party/ and
# configures and builds the project with CMake.  Each step that has work to
# do prints one line on standard error ("installing build packages…", ...);
# the tools' own output goes to build/setup.log and is shown only when a
# step fails.
#
# Up-to-date check (scripts/run): a successful build leaves a stamp file in
# the build folder, touched just before that build began.  When the programs
# exist and no source file, CMake file or folder of the project (nor the Lua
# source) is newer than the stamp, nothing is checked or built; a folder's
# time changes when a file is added or removed in it.  scripts/test always
# runs the build.

set -euo pipefail

TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${TESSARIN_BUILD_DIR:-$TOP/build}
LUA_DIR=$TOP/build/third_party/lua5.3

PACKAGES=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libgsl-dev
          libcerf-dev libopenblas-dev liblapack-dev dpkg-dev python3 gnuplot-nox
          clang libclang-rt-14-dev libopenmpi-dev openmpi-bin libpugixml-dev libhdf5-dev)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

SETUP_LOG=$TOP/build/setup.log

# One line per step on standard error.
step() {
    echo "$1" >&2
}

# Runs a command with its output in the set-up log; on failure shows the log
# and ends.
logged() {
    if ! "$@" >>"$SETUP_LOG" 2>&1; then
        cat "$SETUP_LOG" >&2
        echo "setup: failed: $* (log in $SETUP_LOG)" >&2
        exit 1
    fi
}

# The packages of PACKAGES that are not installed, one dpkg-query for all.
missing_packages() {
    local installed
    # dpkg-query fails when a package is unknown to it; its other lines count.
    installed=$({ dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true; } |
        awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
    local p
    for p in "${PACKAGES[@]}"; do
        grep -qxF "$p" <<<"$installed" || echo "$p"
    done
}

apt_updated=0
apt_update_once() {
    if [ "$apt_updated" = 0 ]; then
        logged as_root apt-get update -qq
        apt_updated=1
    fi
}

install_packages() {
    local missing
    missing=$(missing_packages)
    [ -z "$missing" ] && return 0
    step "installing build packages…"
    apt_update_once
    # shellcheck disable=SC2086
    logged as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends $missing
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
    step "fetching Lua 5.3 source…"
    enable_source_entries
    apt_update_once
    local tmp
    tmp=$(mktemp -d "$TOP/build/third_party/fetch.XXXXXX")
    logged bash -c 'cd "$1" && apt-get source --download-only lua5.3 &&
        dpkg-source --no-check -x ./lua5.3_*.dsc unpacked' fetch "$tmp"
    rm -rf "$LUA_DIR"
    mv "$tmp/unpacked" "$LUA_DIR"
    rm -rf "$tmp"
}

# True when the stamp of a successful build in $1 is newer than every file
# and folder of the sources, the tests, the CMake files, this set-up file and
# the Lua source.
build_is_current() {
    local dir=$1
    [ -f "$dir/.built-stamp" ] && [ -x "$dir/tessarin" ] || return 1
    local newer
    newer=$(find "$TOP/CMakeLists.txt" "$TOP/scripts/setup.sh" "$TOP/src" "$TOP/slabgen" \
        "$TOP/tests" "$TOP/bench" "$LUA_DIR/src" -newer "$dir/.built-stamp" -print -quit 2>/dev/null)
    [ -z "$newer" ]
}

# Configures (once) and builds in $1 with CMake: the targets named in
# BUILD_TARGETS, or everything when it is empty; further arguments go to the
# first configuration.  On success the stamp, touched before the build
# began, marks the build as current.
BUILD_TARGETS=()
configure_and_build() {
    local dir=$1; shift
    mkdir -p "$dir"
    touch "$dir/.built-stamp.new"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        step "configuring the build…"
        logged cmake -S "$TOP" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    fi
    if [ ! -f "$dir/liblua_static.a" ]; then
        step "building Lua 5.3…"
        build_target "$dir" --target lua_static
    fi
    # The build always runs; its line shows only when a source has changed
    # since the last successful build, so a build with nothing to do is quiet.
    build_is_current "$dir" || step "building tessarin…"
    build_target "$dir" ${BUILD_TARGETS[@]+"${BUILD_TARGETS[@]}"}
    mv "$dir/.built-stamp.new" "$dir/.built-stamp"
}

build_target() {
    local dir=$1; shift
    # The build log is shown only when something fails.
    if ! cmake --build "$dir" -j "$(nproc)" "$@" > "$dir/build.log" 2>&1; then
        cat "$dir/build.log" >&2
        echo "setup: the build failed (log in $dir/build.log)" >&2
        exit 1
    fi
}

# The fuzz tree (tests/fuzz): clang with libFuzzer, AddressSanitizer and
# UBSan, in build-fuzz/, only the fuzz targets.  Returns 1 without clang.
FUZZ_DIR=$TOP/build-fuzz
setup_fuzz() {
    command -v clang++ >/dev/null 2>&1 || return 1
    mkdir -p "$TOP/build/third_party"
    fetch_lua_source
    if [ ! -f "$FUZZ_DIR/CMakeCache.txt" ]; then
        step "configuring the fuzz build…"
        logged env CC=clang CXX=clang++ cmake -S "$TOP" -B "$FUZZ_DIR" \
            -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_FUZZ=ON
    fi
    build_target "$FUZZ_DIR" --target fuzz_targets
}

# Installs, fetches and builds what is missing.  With --if-changed (scripts/run)
# nothing at all is done while the build is current, and only the programs
# are built (not the tests and benchmarks).
setup_all() {
    if [ "${1:-}" = "--if-changed" ]; then
        shift
        build_is_current "$BUILD_DIR" && return 0
        BUILD_TARGETS=(--target tessarin slabgen)
    fi
    mkdir -p "$TOP/build/third_party"
    : >"$SETUP_LOG"
    install_packages
    fetch_lua_source
    configure_and_build "$BUILD_DIR" "$@"
}
