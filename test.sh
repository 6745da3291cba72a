#!/usr/bin/env bash
# Runs every test of the build in ./build, under a virtual X display when
# there is no screen (the OpenGL and window tests need one).
#
#   ./test.sh [ctest options]   the plain build's tests
#   ./test.sh --sanitize        builds the unit tests in
#                               ./build-asan under AddressSanitizer and
#                               UndefinedBehaviorSanitizer and runs them, one
#                               process per test program; the tests that run
#                               the program (suites named ProgramStart or
#                               ending in Program) stay on the plain build
#   ./test.sh --all             all of it, as CI runs it: the plain build's
#                               tests, the sanitizer build's, every
#                               benchmark at its small size
#                               (bench/run-small.sh) and every fuzzing
#                               program for FUZZ_SECONDS (default 5) on its
#                               corpus (fuzz/run.sh)
set -euo pipefail
cd "$(dirname "$0")"
# A job per core, but no more jobs than the memory holds at 512 MiB each
# (the system's available memory, or the container's limit when lower).
# At -j24 the suite's processes together took at most 2.9 GB (their
# proportional share: about 120 MB a job); one test takes up to 0.9 GB,
# a program run with its display server about 160 MB, and the sanitizer
# build two to three times as much. A machine of many cores and little
# memory would otherwise run out of it and tests would be killed.
jobs=$(nproc)
memory=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)
limit=$(cat /sys/fs/cgroup/memory.max 2>/dev/null || true)
if [[ "$limit" =~ ^[0-9]+$ ]] && { [ -z "$memory" ] || [ $((limit / 1024)) -lt "$memory" ]; }; then
  memory=$((limit / 1024))
fi
if [[ "$memory" =~ ^[0-9]+$ ]]; then
  byMemory=$((memory / (512 * 1024)))
  [ "$byMemory" -ge 1 ] || byMemory=1
  [ "$jobs" -le "$byMemory" ] || jobs=$byMemory
fi
# A -j given on the command line holds for the sanitizer build as well as
# for ctest.
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[i]}" in
    -j | --parallel) [ $((i + 1)) -lt ${#args[@]} ] && jobs=${args[i + 1]} ;;
    -j[0-9]*) jobs=${args[i]#-j} ;;
    --parallel=*) jobs=${args[i]#--parallel=} ;;
  esac
done
# The tests that skipped as expected in the last run of a build's tests
# (tests/expected-skips.txt names them; any other skip failed its test),
# from their own output: in the sanitizer build's programs, which run all
# their tests at once, a skip is not counted by ctest.
skipped() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  local lines
  lines=$(grep -h '^Skipped as expected: ' "$log" | sort -u || true)
  [ -z "$lines" ] || printf '%s\n' "$lines"
}
display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi

if [ "${1:-}" = "--all" ]; then
  shift
  "$0" "$@"
  "$0" --sanitize "$@"
  bench/run-small.sh build
  FUZZ_JOBS=3 FUZZ_BUILD_JOBS=$jobs fuzz/run.sh "${FUZZ_SECONDS:-5}"
  exit 0
fi

if [ "${1:-}" = "--sanitize" ]; then
  shift
  [ -f build-asan/build.ninja ] || cmake -S . -B build-asan -G Ninja -DKYRONAX_SANITIZE=ON
  cmake --build build-asan -j "$jobs"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  status=0
  "${display[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" "$@" || status=$?
  skipped build-asan
  exit $status
fi

status=0
"${display[@]}" ctest --test-dir build --output-on-failure -j "$jobs" "$@" || status=$?
skipped build
exit $status
