#!/usr/bin/env bash
# Proves the game builds for phones' CPUs: cross-compiles the game and its tests for ARM64
# (aarch64) with Debian's cross compiler and runs them under qemu-user. Built at -O1 with
# warnings as errors unless CROSS_OPT says otherwise (see below). Run as root on Debian 12 from
# the repository's top folder. It adds the arm64 architecture to apt and installs the cross
# compiler, qemu-user (with qemu-user-static and binfmt-support, which let the kernel start ARM64
# programs) and the :arm64 -dev packages (only those missing).
# usage: tools/cross-arm64.sh [BUILD_DIR]   (default build/arm64)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/arm64}

arm=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
     libjack-jackd2-dev  # SDL2_mixer's :arm64 chain resolves only with this one named
     libbox2d-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libgtest-dev libgmock-dev)
native=(crossbuild-essential-arm64 qemu-user qemu-user-static binfmt-support cmake ninja-build pkg-config file git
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

# -O1 by default with warnings as errors (GCC 12 warns falsely at -O2 in std::string code);
# CROSS_OPT=-O2 builds optimised without them, which runs the tests under qemu two to three times faster.
opt=${CROSS_OPT:--O1}
werror=ON
[ "$opt" = -O1 ] || werror=OFF
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$opt -g" -DCANOPY_BENCH=OFF -DCANOPY_WERROR=$werror >/dev/null
cmake --build "$build" -j "$(nproc)"
file "$build/src/app/canopy" | grep -q 'ARM aarch64' || { echo "cross-arm64: the program is not an ARM64 binary" >&2; exit 1; }

# The unit tests run each test binary under qemu through CMake's emulator setting. Tests that start
# the game as a child process (scenario files, the program's own tests, crash, bad-input and
# full-disk tests) need the kernel to run ARM64 programs by itself: binfmt_misc with qemu-aarch64
# registered (Debian's qemu-user-static and binfmt-support do it on a normal machine). The hosted
# cloud (a native Node.js and PostgreSQL), the packages and the map editor are always left out.
always='cloud\.|HostedServerTest\.|HostedCloudAddress\.|Clouds/|ProgramCloud\.|ServicesServerProgram\.|package\.|TiledMapTest\.EveryMapExports'
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-aarch64; then
  leftout="^($always)"
else
  echo "cross-arm64: no binfmt_misc entry for qemu-aarch64: the tests that start the game are left out" >&2
  leftout="^(e2e\.|AppBinary\.|AudioAssets\.RenderAudioFlag|Table/BadInput\.|CrashSafety\.|DiskFull|levelcheck\.program|layers\.|$always)"
fi
# qemu emulates every floating-point instruction in software: what rasterises SVG art, renders
# music or draws a frame runs thousands of times slower than natively, minutes to an hour a test.
# Each test gets CROSS_TEST_TIMEOUT seconds; CROSS_JOBS tests run at once.
timeout=${CROSS_TEST_TIMEOUT:-2400}
ctest --test-dir "$build" -j "${CROSS_JOBS:-$(nproc)}" -E "$leftout" --timeout "$timeout" --output-on-failure
echo "cross-arm64: ARM64 build and tests under qemu-aarch64 passed ($(ctest --test-dir "$build" -N -E "$leftout" | tail -1))"
