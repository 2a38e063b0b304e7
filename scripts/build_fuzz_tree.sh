#!/usr/bin/env bash
# Configures and builds the fuzz tree, build-fuzz, with clang and its address
# and undefined-behaviour checkers: the fuzz targets and the tests built there
# (fuzz/CMakeLists.txt). scripts/fuzz.sh runs the one, scripts/test.sh the other.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root/fuzz" -B "$root/build-fuzz" -G Ninja -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$root/build-fuzz"
