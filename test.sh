#!/usr/bin/env bash
# Runs every test of the build in ./build, under a virtual X display when
# there is no screen (the OpenGL and window tests need one).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
run=(ctest --test-dir build --output-on-failure -j "$jobs" "$@")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${run[@]}"
fi
exec "${run[@]}"
