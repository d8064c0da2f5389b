# Shared by run.sh, test.sh and .ci/run: installs the Debian packages the project needs and sets up the
# environment of a build. Source it from the repository's root.

GLYNT_ROOT=$(pwd)

# The build tools and the libraries of the platform layer.
GLYNT_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libopenal-dev
    libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libunwind-dev
    libenet-dev zlib1g-dev libbullet-dev
    libboost-graph-dev libnanoflann-dev
    libfreetype-dev fonts-dejavu-core libpugixml-dev
)

glynt_install_packages() {
    local missing=()
    local package
    for package in "${GLYNT_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The compiler cache lives outside the checkout, keyed on paths relative to it, so that a fresh clone in
# another folder reuses what an earlier build compiled.
export CCACHE_BASEDIR="$GLYNT_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/glynt-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"

# Nothing leaves this machine: the socket layer refuses any address outside 127.0.0.0/8.
export GLYNT_LOOPBACK_ONLY=1

# GLYNT_JOBS caps the parallel jobs of the build and of ctest (several builds sharing one machine).
glynt_jobs() {
    if [ -n "${GLYNT_JOBS:-}" ]; then
        echo "$GLYNT_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# glynt_step <name> <command...>: runs the command and notes how long it took, for glynt_steps_summary.
GLYNT_STEPS=()
glynt_step() {
    local name=$1
    shift
    local start=$SECONDS
    echo "== $name"
    "$@"
    GLYNT_STEPS+=("$(printf '%-10s %5d s' "$name" $((SECONDS - start)))")
}

glynt_steps_summary() {
    echo "== Time taken"
    printf '%s\n' "${GLYNT_STEPS[@]}"
    printf '%-10s %5d s\n' "Total" "$SECONDS"
}

# glynt_fuzz_target <target> <seconds> <artifacts folder>: fuzzes one target, starting from a copy of its seed
# corpus (fuzz/corpus/<name without fuzz_>), so that nothing it finds lands in the checkout. What fails it is
# kept in the artifacts folder and the end of its log is shown.
glynt_fuzz_target() {
    local target=$1 seconds=$2 artifacts=$3
    local name
    name=$(basename "$target")
    local corpus="fuzz/corpus/${name#fuzz_}"
    local work
    work=$(mktemp -d)
    if [ -d "$corpus" ]; then
        cp -r "$corpus"/. "$work"/
    fi
    if "$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$artifacts/$name-" \
        "$work" >"$work.log" 2>&1; then
        rm -rf "$work" "$work.log"
        return 0
    fi
    tail -n 60 "$work.log"
    echo "fuzz target $name failed; what failed it is in $artifacts"
    rm -rf "$work" "$work.log"
    return 1
}

# glynt_fuzz_all <folder of the targets> <seconds>: fuzzes every target, as many at once as there are jobs.
glynt_fuzz_all() {
    local folder=$1 seconds=$2
    local artifacts
    artifacts="$(cd "$folder" && pwd)/artifacts"
    mkdir -p "$artifacts"
    export -f glynt_fuzz_target
    find "$folder" -maxdepth 1 -name 'fuzz_*' | sort |
        xargs -P "$(glynt_jobs)" -I{} bash -c 'glynt_fuzz_target "$1" "$2" "$3"' _ {} "$seconds" "$artifacts"
}
