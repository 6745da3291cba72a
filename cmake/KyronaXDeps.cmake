# Every third-party library KyronaX links, found once for the whole build.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLEW REQUIRED)
find_package(GLUT REQUIRED)
find_package(X11 REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread)
find_package(GDAL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(TCL REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavcodec libavformat libavutil libswscale libswresample)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)
pkg_check_modules(PROJ REQUIRED IMPORTED_TARGET proj)

find_path(RAPIDXML_INCLUDE_DIR rapidxml.hpp PATH_SUFFIXES rapidxml REQUIRED)
find_path(NETCDFCPP_INCLUDE_DIR netcdfcpp.h REQUIRED)
find_library(NETCDFCPP_LIBRARY NAMES netcdf_c++ REQUIRED)
find_path(TOGL_INCLUDE_DIR togl.h PATH_SUFFIXES Togl togl REQUIRED)
find_library(TOGL_LIBRARY NAMES Togl Togl2.0 togl PATH_SUFFIXES Togl2.0 REQUIRED)

find_package(benchmark QUIET)
