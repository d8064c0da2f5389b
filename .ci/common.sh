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
    libfreetype-dev fonts-dejavu-core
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
