#!/usr/bin/env bash
# Installs every Debian package that KyronaX needs to build, run and test.
# Safe to run again: when everything is installed it only checks and returns.
set -euo pipefail

packages=(
  # tool chain
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzzing programs of fuzz/ (libFuzzer)
  clang-14 libclang-rt-14-dev
  # Tcl/Tk and the OpenGL widget
  tcl8.6 tk8.6 tcl8.6-dev tk8.6-dev libtogl-dev libtogl2
  # OpenGL
  libgl-dev libglu1-mesa-dev libglew-dev freeglut3-dev libgl1-mesa-dri libglx-mesa0
  # libraries
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  librapidxml-dev libgdal-dev libproj-dev libnetcdf-dev libnetcdf-cxx-legacy-dev
  libpng-dev libjpeg-dev libtiff-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  portaudio19-dev
  # display server for running and testing without a screen
  xvfb xauth x11-utils x11-apps
  # tools the tests call
  netcdf-bin gdal-bin proj-bin imagemagick ffmpeg gmt gmt-gshhg-low
  netpbm libjpeg-turbo-progs libtiff-tools ghostscript libxml2-utils
  # the process tests: a copy given a file capability, a run under valgrind
  libcap2-bin valgrind
  # the reference decoder beside which the NMEA and AIS benchmark runs
  gpsd-clients
  # reference values of the spline tests (SciPy's clamped cubic spline)
  python3-scipy
  # the geodesic that route legs are checked against
  geographiclib-tools python3-geographiclib
  # the S-57 tables the chart tests check the catalogue against
  gdal-data
  # the DXF drawings the drawing tests make
  python3-ezdxf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
