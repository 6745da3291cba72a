#!/usr/bin/env bash
# Runs every benchmark of a build at its small size (--small), a few side
# by side, each within a time limit: a check that each still runs its real
# path to its end and prints its tables. The figures of such a run mean
# nothing and are kept nowhere. frame_shots, which times nothing, takes the
# pictures of every scene instead (its big scenes small) and compares them
# with themselves.
#
#   bench/run-small.sh [build folder]          (default build)
#
# BENCH_JOBS (default 3) benchmarks run side by side, each for at most
# BENCH_SECONDS (default 300) seconds. A benchmark fails when it exits with
# another status than 0, runs out of time or prints no Markdown table; its
# output is then shown. Without a screen it runs under a virtual display
# (the benchmarks that run the program start their own for it).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/side-by-side.sh
build=$(cd "${1:-build}" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$build"
fi
jobs=${BENCH_JOBS:-3}
seconds=${BENCH_SECONDS:-300}
logs=$(mktemp -d /tmp/bench-small-XXXXXX)
trap 'rm -rf "$logs"' EXIT

benches=()
for b in "$build"/bench/*; do
  # The frame-capture library that frames_bench preloads is no benchmark.
  case "$b" in *.so) continue ;; esac
  [ -f "$b" ] && [ -x "$b" ] && benches+=("$(basename "$b")")
done
if [ ${#benches[@]} -eq 0 ]; then
  echo "no benchmarks in $build/bench" >&2
  exit 1
fi

# A Markdown table: a row of cells and under it the row of dashes.
has_table() {
  awk 'prev ~ /^\|.*\|$/ && /^\|( *:?-+:? *\|)+$/ { found = 1 } { prev = $0 } END { exit !found }' "$1"
}

one() {
  local b=$1 log="$logs/$1.log" start status=0 why=""
  start=$(date +%s)
  if [ "$b" = frame_shots ]; then
    { timeout -k 10 "$seconds" "$build/bench/frame_shots" take --small "$build/bin/kyronax" "$logs/shots" &&
        timeout -k 10 60 "$build/bench/frame_shots" compare "$logs/shots" "$logs/shots"; } > "$log" 2>&1 ||
      status=$?
  else
    timeout -k 10 "$seconds" "$build/bench/$b" --small > "$log" 2>&1 || status=$?
  fi
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    why="did not finish in $seconds s"
  elif [ "$status" -ne 0 ]; then
    why="ended with status $status"
  elif [ "$b" != frame_shots ] && ! has_table "$log"; then
    why="printed no table"
  fi
  local took=$(($(date +%s) - start))
  if [ -n "$why" ]; then
    { echo "$b: FAILED, $why ($took s); its output:"; sed 's/^/    /' "$log"; } > "$logs/$b.result"
  else
    echo "$b: ran to its end ($took s)" > "$logs/$b.result"
  fi
}

side_by_side "$jobs" "$logs" one "${benches[@]}"
