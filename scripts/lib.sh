# Shared by scripts/run and scripts/test: the Debian packages Kiva needs, and
# the install and build steps. Sourced, not run.

KIVA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KIVA_BUILD_DIR="${KIVA_BUILD_DIR:-$KIVA_ROOT/build}"

KIVA_PACKAGES="build-essential cmake ninja-build pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libx11-dev libgtest-dev libgmock-dev googletest
  libbenchmark-dev xvfb xdotool x11-utils x11-apps imagemagick sox libstb-dev libfreetype-dev
  fonts-dejavu-core python3 valgrind xscreensaver xscreensaver-gl"

# Each step with the seconds since the script started, for the tiers' timings.
kiva_log() { printf '== [%4ds] %s\n' "$SECONDS" "$*" >&2; }

# Installs the packages that are not there yet; apt-get update runs only then.
kiva_install() {
    local missing=() package
    for package in $KIVA_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    kiva_log "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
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

# Configures once, then builds what changed.
kiva_build() {
    kiva_configure default "$KIVA_BUILD_DIR"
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
