# cmake -DSOURCE=<main folder> -DWINDOW_FAMILIES=<families> -P CheckFamilyIncludes.cmake
#
# Reads the includes of the object families (objects/<family>/, their
# tests/ folders aside: a test program links every layer) and of the feeds
# (feeds/), below <SOURCE>, and fails on each of these, naming the file and
# the include:
# - a family includes a window header (engine/window/...), unless it is
#   objects/tools (its cursor, rubber band and ruler posts are about
#   windows) or one of <WINDOW_FAMILIES> (comma or semicolon separated), the
#   families that still draw through the window;
# - a family of <WINDOW_FAMILIES> includes none any more (it leaves the
#   list), or there is no such family;
# - the feeds include a window header;
# - families include one another in a circle (one family including a
#   header of another is an arrow from the one to the other).
# An include is the file the compiler takes for it, however spelled: for a
# quoted one, the file beside the including one where there is one.

cmake_minimum_required(VERSION 3.20)

set(window_prefix "engine/window/")
set(exempt tools)
set(list_home "main/CMakeLists.txt (kyronax_family_window_headers)")

string(REPLACE "," ";" allowed "${WINDOW_FAMILIES}")
set(failures 0)

# The quoted or bracketed includes of the sources below a folder, as the
# list <out> of "<file relative to SOURCE>|<include as spelled>|<included
# path relative to SOURCE>". The included path is found as the compiler
# finds it: a quoted include beside the including file first (so that
# "../../engine/window/Window3D.h" is the window header it reaches), then
# below SOURCE, as spelled.
function(includes_below folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
  set(found)
  foreach(file ${files})
    file(RELATIVE_PATH name ${SOURCE} ${file})
    if(name MATCHES "/tests/")
      continue()
    endif()
    get_filename_component(here ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line ${lines})
      # (A line cut at a semicolon after its include leaves a piece
      # without one.)
      string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]" matched "${line}")
      if(NOT matched)
        continue()
      endif()
      set(spelled "${CMAKE_MATCH_2}")
      set(path "${spelled}")
      if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${here}/${spelled}" AND NOT IS_DIRECTORY "${here}/${spelled}")
        get_filename_component(path "${here}/${spelled}" ABSOLUTE)
        file(RELATIVE_PATH path ${SOURCE} "${path}")
      endif()
      list(APPEND found "${name}|${spelled}|${path}")
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# From an item of includes_below: file, header (as spelled, with the path
# it reaches where that differs), path and whether the path is a window
# header (window).
macro(take item)
  string(REPLACE "|" ";" pair "${item}")
  list(GET pair 0 file)
  list(GET pair 1 header)
  list(GET pair 2 path)
  if(NOT path STREQUAL header)
    set(header "${header} (${path})")
  endif()
  string(FIND "${path}" "${window_prefix}" at)
  if(at EQUAL 0)
    set(window TRUE)
  else()
    set(window FALSE)
  endif()
endmacro()

function(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR n "${failures} + 1")
  set(failures ${n} PARENT_SCOPE)
endfunction()

file(GLOB entries LIST_DIRECTORIES true ${SOURCE}/objects/*)
set(families)
foreach(entry ${entries})
  get_filename_component(family ${entry} NAME)
  if(IS_DIRECTORY ${entry} AND NOT family STREQUAL "tests")
    list(APPEND families ${family})
  endif()
endforeach()

foreach(family ${allowed})
  if(NOT family IN_LIST families)
    fail("${family}, on the list of families allowed window headers in ${list_home}, is no family of ${SOURCE}/objects")
  endif()
endforeach()

# Window headers, and the arrows between families with what makes them
# (arrow_<from>_<to>: "<file> includes <header>" lines).
foreach(family ${families})
  includes_below(objects/${family} found)
  set(window_includes 0)
  set(targets_${family})
  foreach(item ${found})
    take("${item}")
    if(window)
      math(EXPR window_includes "${window_includes} + 1")
      if(NOT family IN_LIST exempt AND NOT family IN_LIST allowed)
        fail("${file} includes ${header}: an object family draws through the drawing context and includes no window header")
      endif()
    endif()
    string(REGEX MATCH "^objects/([^/]+)/" matched "${path}")
    set(to "${CMAKE_MATCH_1}")
    if(matched AND NOT to STREQUAL family AND to IN_LIST families)
      list(APPEND targets_${family} ${to})
      string(APPEND arrow_${family}_${to} "\n    ${file} includes ${header}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets_${family})
  if(family IN_LIST allowed AND window_includes EQUAL 0)
    fail("objects/${family} includes no window header any more: take it off the list of families allowed them in ${list_home}")
  endif()
endforeach()

includes_below(feeds found)
foreach(item ${found})
  take("${item}")
  if(window)
    fail("${file} includes ${header}: the feeds build on the scene and include no window header")
  endif()
endforeach()

# Circles: for each family, a shortest way back to itself along the arrows
# (breadth first); a circle is reported once, from its first family in
# alphabetical order.
set(reported)
foreach(start ${families})
  if(start IN_LIST reported)
    continue()
  endif()
  set(seen)
  set(queue ${targets_${start}})
  foreach(next ${targets_${start}})
    set(before_${next} ${start})
    list(APPEND seen ${next})
  endforeach()
  set(closed FALSE)
  while(queue AND NOT closed)
    list(POP_FRONT queue at)
    if(at STREQUAL start)
      set(closed TRUE)
      break()
    endif()
    foreach(next ${targets_${at}})
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        set(before_${next} ${at})
        list(APPEND queue ${next})
      endif()
    endforeach()
  endwhile()
  if(NOT closed)
    continue()
  endif()
  # Walk back from the start to the start.
  set(way ${start})
  set(at ${before_${start}})
  while(NOT at STREQUAL start)
    list(PREPEND way ${at})
    set(at ${before_${at}})
  endwhile()
  list(PREPEND way ${start})
  list(JOIN way " -> " shown)
  set(why "")
  list(LENGTH way n)
  math(EXPR last "${n} - 2")
  foreach(i RANGE 0 ${last})
    math(EXPR j "${i} + 1")
    list(GET way ${i} from)
    list(GET way ${j} to)
    string(APPEND why "\n  ${from} -> ${to}:${arrow_${from}_${to}}")
    list(APPEND reported ${from})
  endforeach()
  fail("the object families include one another in a circle, ${shown}:${why}")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} faults in the includes of the object families and the feeds")
endif()
list(LENGTH families count)
message(STATUS "${count} object families and the feeds: no window header out of place, no circle")
