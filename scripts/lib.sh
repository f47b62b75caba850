# Shared by scripts/run and scripts/test: the Debian packages Kiva needs, and
# the install and build steps. Sourced, not run.

KIVA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KIVA_BUILD_DIR="${KIVA_BUILD_DIR:-$KIVA_ROOT/build}"

# What building and running the program need (scripts/run): the compiler and CMake, the
# libraries, the art generator's font, Mesa's software renderer.
KIVA_RUN_PACKAGES="build-essential cmake ninja-build pkg-config libsdl2-dev libgl-dev
  libglu1-mesa-dev libx11-dev libgl1-mesa-dri libstb-dev libfreetype-dev fonts-dejavu-core"
# What the test tiers add (scripts/test): GoogleTest and Benchmark, EGL for the offscreen gl
# tier, the X tools of the e2e tier, valgrind, the savers the program is tested under (and
# zenity, which MATE's brings: the failure box's path through it is tested), the house style's
# clang-format, and the package tier's autopkgtest and blhc.
KIVA_TEST_PACKAGES="libgtest-dev libgmock-dev googletest libbenchmark-dev libegl-dev
  libegl-mesa0 xvfb xauth xdotool x11-utils x11-apps imagemagick sox python3 valgrind
  xscreensaver xscreensaver-gl mate-screensaver marco zenity clang-format autopkgtest blhc"
# The Debian packages' build (scripts/package --deb).
KIVA_DEB_PACKAGES="debhelper dpkg-dev lintian pkgconf"
# The cross compiler (posix threads), its tools, and what the Wine tests need (icoutils reads
# the resources; nsis and zip make the installer and the zip) (scripts/build-windows).
KIVA_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  binutils-mingw-w64-x86-64 wine wine64 xvfb xdotool x11-apps imagemagick python3 icoutils
  nsis zip unzip"
# The fuzz targets' compiler, its sanitizer and fuzzer runtimes, and the symbolizer for
# readable reports (scripts/fuzz).
KIVA_FUZZ_PACKAGES="clang libclang-rt-dev llvm"
# Mesa's drivers, which the test tiers want at Debian's latest update: scripts/test upgrades
# the ones installed, never installs more.
KIVA_MESA_PACKAGES="libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libglapi-mesa libgbm1"

# What kiva_install installs: each script sets it to what it needs, the run's list and more.
KIVA_PACKAGES="$KIVA_RUN_PACKAGES"
# Packages kiva_install brings to their latest version when they are installed already.
KIVA_UPGRADE_PACKAGES=""

# Each step with the seconds since the script started, for the tiers' timings.
kiva_log() { printf '== [%4ds] %s\n' "$SECONDS" "$*" >&2; }

# Installs the packages of KIVA_PACKAGES that are not there yet (apt-get update runs only then)
# and upgrades those of KIVA_UPGRADE_PACKAGES that have an update. As a user, through sudo;
# without root and without sudo, a missing package ends the script here with one line that
# names the command to run, before anything is done, and an update is only mentioned.
kiva_install() {
    local missing=() package as_root=()
    for package in $KIVA_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
        fi
    done
    local can_install=yes
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            as_root=(sudo)
        else
            can_install=no
        fi
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$can_install" = no ]; then
            echo "scripts/${0##*/}: Debian packages are missing and there is no sudo here to install them;" \
                "as root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        kiva_log "installing: ${missing[*]}"
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
    [ -n "$KIVA_UPGRADE_PACKAGES" ] || return 0
    # What apt's lists as they are (updated above when anything was missing) would upgrade.
    local upgrades
    upgrades="$(apt-get -s -q install --only-upgrade $KIVA_UPGRADE_PACKAGES 2>/dev/null |
        sed -n 's/^Inst \([^ ]*\) \[.*/\1/p' | tr '\n' ' ')"
    upgrades="${upgrades% }"
    [ -n "$upgrades" ] || return 0
    if [ "$can_install" = no ]; then
        kiva_log "going on without the update out for $upgrades (as root: apt-get install --only-upgrade $upgrades)"
        return 0
    fi
    kiva_log "upgrading: $upgrades"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --only-upgrade $KIVA_UPGRADE_PACKAGES
}

# Configures a build folder once from a preset of CMakePresets.json, which holds
# each configuration's flags: kiva_configure PRESET DIR [CMAKE_ARGS...]. DIR
# takes the place of the preset's own folder, so the folder overrides still work.
kiva_configure() {
    local preset="$1" dir="$2"
    shift 2
    [ -f "$dir/build.ninja" ] && return 0
    kiva_log "configuring $dir (preset $preset)"
    cmake -S "$KIVA_ROOT" --preset "$preset" -B "$dir" "$@" >/dev/null
}

# Configures the main build folder once for the program alone (no tests or benchmarks, so
# their packages need not be there); a folder configured with them keeps them.
kiva_configure_program() {
    kiva_configure default "$KIVA_BUILD_DIR" -DKIVA_TESTS=OFF -DKIVA_BENCH=OFF
}

# Builds what running needs, the program and its plug-in, in the main build folder.
kiva_build_program() {
    kiva_configure_program
    kiva_log "building the program"
    cmake --build "$KIVA_BUILD_DIR" --target kiva ZRObject
}

# Configures the main build folder once with the tests and benchmarks (adding them to a folder
# configured for the program alone), then builds what changed.
kiva_build() {
    kiva_configure default "$KIVA_BUILD_DIR"
    if grep -q '^KIVA_\(TESTS\|BENCH\):BOOL=OFF$' "$KIVA_BUILD_DIR/CMakeCache.txt"; then
        kiva_log "adding the tests and benchmarks to $KIVA_BUILD_DIR"
        cmake -S "$KIVA_ROOT" -B "$KIVA_BUILD_DIR" -DKIVA_TESTS=ON -DKIVA_BENCH=ON >/dev/null
    fi
    kiva_log "building"
    cmake --build "$KIVA_BUILD_DIR"
}

# Builds only the named targets of a configured folder: kiva_build_targets DIR TARGETS...
kiva_build_targets() {
    local dir="$1"
    shift
    kiva_log "building $dir: $*"
    cmake --build "$dir" --target "$@"
}

# The unit and gl test programs a configured build folder defines.
kiva_test_targets() {
    ninja -C "$1" -t targets all | sed -n 's/^\(\(unit\|gl\)_[A-Za-z0-9_]*\): .*/\1/p' | sort -u
}
