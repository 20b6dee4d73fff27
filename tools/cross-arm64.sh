#!/usr/bin/env bash
# Proves the game builds for phones' CPUs: cross-compiles the game and its unit tests for ARM64
# (aarch64) with Debian's cross compiler and runs the unit tests under qemu-user.
# Built with the test build's flags (-O1, warnings as errors; GCC 12 warns falsely at -O2 in
# std::string code). Run as root on Debian 12 from the repository's top folder. It adds the arm64
# architecture to apt and installs the cross compiler, qemu-user and the :arm64 -dev packages (only
# those missing).
# usage: tools/cross-arm64.sh [BUILD_DIR]   (default build/arm64)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/arm64}

arm=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
     libjack-jackd2-dev  # SDL2_mixer's :arm64 chain resolves only with this one named
     libbox2d-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libgtest-dev libgmock-dev)
native=(crossbuild-essential-arm64 qemu-user cmake ninja-build pkg-config file git
        libglm-dev nlohmann-json3-dev)
missing=()
for p in "${native[@]}"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p"); done
for p in "${arm[@]}"; do dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q 'ok installed' || missing+=("$p:arm64"); done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "cross-arm64: missing ${missing[*]}; run as root to install them" >&2; exit 1; }
  dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DCANOPY_BENCH=OFF -DCANOPY_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
file "$build/src/app/canopy" | grep -q 'ARM aarch64' || { echo "cross-arm64: the program is not an ARM64 binary" >&2; exit 1; }

# Tests that start a program as a child process (scenario files, the binary's own tests, the crash,
# bad-input, full-disk, server, hosted-cloud, package and editor tests) need the kernel to run ARM64
# programs by itself (binfmt_misc) or a native Node.js, PostgreSQL and map editor; the unit tests
# run each test binary under qemu through CMake's emulator setting.
spawning='^(e2e\.|AppBinary\.|AudioAssets\.RenderAudioFlag|Table/BadInput\.|CrashSafety\.|DiskFull|ProgramCloud\.|ServicesServerProgram\.|package\.|levelcheck\.program|layers\.|cloud\.|HostedServerTest\.|HostedCloudAddress\.|Clouds/|TiledMapTest\.EveryMapExports)'
# qemu runs floating-point code a hundred times slower or worse (its soft float): the tests that
# rasterise SVG art or render music take minutes there; each test gets CROSS_TEST_TIMEOUT seconds.
timeout=${CROSS_TEST_TIMEOUT:-900}
ctest --test-dir "$build" -j "$(nproc)" -E "$spawning" --timeout "$timeout" --output-on-failure
echo "cross-arm64: ARM64 build and unit tests under qemu-aarch64 passed ($(ctest --test-dir "$build" -N -E "$spawning" | tail -1))"
