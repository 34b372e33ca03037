#!/usr/bin/env bash
# Builds the program's Debian package (Release, without tests or
# benchmarks, in build-package/). Its path is the only thing written to
# standard output; the build's progress goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# CPack's library scan runs dpkg-shlibdeps (dpkg-dev), which needs file.
"$root/scripts/install-deps.sh" dpkg-dev file >&2

# Debian's hardening flags, as its own packages are built; no debugging
# information, which the package strips anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build="$root/build-package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPOLVENA_BUILD_TESTS=OFF -DPOLVENA_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >&2
rm -f "$build"/polvena_*.deb
(cd "$build" && cpack --config CPackConfig.cmake >&2)
ls "$build"/polvena_*.deb
