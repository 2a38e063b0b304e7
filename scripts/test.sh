#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal
# build first, then the tests marked for it again under each sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Twice as many tests as cores: many of them wait on events or the network
# more than they compute.
jobs=$((2 * $(nproc)))
passed=0
failed=0
failed_names=()

# Runs ctest in a build tree and adds its counts to the totals; through the
# command in RUN_ON, when set.
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  local status=0
  ${RUN_ON:-} ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  # Only the end of a long run may be read, so the failures of every tree are
  # gathered for the closing lines.
  local name
  while IFS= read -r name; do
    failed_names+=("$(basename "$dir"): $name")
  done < <(sed -n '/The following tests FAILED:/,/^$/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' | sed -E 's/^[[:space:]]+//' || true)
  rm -f "$log"
  if [[ -n $line ]]; then
    local total fails
    fails=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  fi
  return $status
}

# Each stage's wall and processor time (its processes' user and system time),
# to see where a run's time goes.
stage() {
  local TIMEFORMAT="time of $1: %R s wall, %U s user, %S s sys"
  shift
  time "$@"
}

"$root/scripts/setup.sh"

status=0
# CI builds its fresh trees in batches of sources, builds no benchmark
# programs, keeps only line tables as debug information in the normal tree and
# builds the tests' own code (not the code under test) unoptimised, which cut
# the build time; the code under test is the same.
ci_args=()
ci_normal_args=()
if [[ -n ${CI:-} ]]; then
  ci_args=(-DVELMO_UNITY_BUILD=ON)
  ci_normal_args=(-DVELMO_BENCHMARKS=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    -DVELMO_TEST_CODE_OPTIONS=-O0)
fi
stage "build" "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${ci_args[@]}" "${ci_normal_args[@]}"
stage "tests in build" run_ctest "$root/build" --timeout 600 || status=1
# The tests that start threads or windows again on one core, as a user's
# machine may have: a wait that starves there never ends and fails its test,
# and a limit drawn from the thread count leaves what one thread leaves.
# They mostly wait, so two run at once. None takes more than seconds, and a
# wait that starves hangs most of them: the first that hangs ends the run, or
# each would hold it for the whole limit, past CI's hour.
first_cpu=$(taskset -pc $$ | sed -E 's/.*: *//; s/[,-].*//')
RUN_ON="taskset -c $first_cpu" stage "tests in build on one core" \
  run_ctest "$root/build" -L one_core -j 2 --timeout 300 --stop-on-failure || status=1

# A sanitizer tree builds only the tests marked for it and what they link,
# lightly optimised (see CMakeLists.txt).
stage "build-asan" "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=address \
  "${ci_args[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  stage "tests in build-asan" run_ctest "$root/build-asan" --timeout 900 || status=1

# The look checksums under clang's undefined-behaviour checker, which sees
# more than GCC's, in the tree the fuzz targets are built in.
stage "build-fuzz" "$root/scripts/build_fuzz_tree.sh"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  stage "tests in build-fuzz" run_ctest "$root/build-fuzz" --timeout 900 || status=1

stage "build-tsan" "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_SANITIZE=thread \
  "${ci_args[@]}"
# The ledger tests fork peer programs that start threads of their own.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/tests/tsan.supp" \
  stage "tests in build-tsan" run_ctest "$root/build-tsan" --timeout 900 --no-tests=ignore || status=1

echo
if ((${#failed_names[@]})); then
  echo "failed tests:"
  printf '  %s\n' "${failed_names[@]}"
fi
echo "total: $passed passed, $failed failed"
exit $status
