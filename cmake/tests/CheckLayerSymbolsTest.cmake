# cmake -DCHECK=<CheckLayerSymbols.cmake> -DCXX=<compiler> -DAR=<ar> -DNM=<nm>
#       [-DCXXFILT=<c++filt>] -DTREES=<scratch folder> -P CheckLayerSymbolsTest.cmake
#
# Runs the check of the layers' archives on archives of its own: low, and
# high and side, which both build on low. Each has an inline function with
# a static of its own that all three emit (weak and unique symbols) and
# uses the system's library; each case adds one member or none, and the
# check is held to its outcome and to messages that name the archive, the
# member and the symbol at fault.

cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)

# Compiles the sources (<name>.cpp in the case's folder) into the archive.
function(archive folder layer)
  set(objects)
  foreach(source ${ARGN})
    execute_process(COMMAND ${CXX} -c ${source}.cpp -o ${source}.o WORKING_DIRECTORY ${folder}
      RESULT_VARIABLE code ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${folder}/${source}.cpp does not compile:\n${err}")
    endif()
    list(APPEND objects ${source}.o)
  endforeach()
  file(REMOVE ${folder}/lib${layer}.a)
  execute_process(COMMAND ${AR} qc lib${layer}.a ${objects} WORKING_DIRECTORY ${folder} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${AR} cannot make ${folder}/lib${layer}.a")
  endif()
endfunction()

# Writes the case's sources and archives: the three archives' own and, for
# TO <layer> SOURCE <variable>, one more member of that layer, extra.cpp,
# the text of the variable.
function(archives name)
  cmake_parse_arguments(ARG "" "TO;SOURCE" "" ${ARGN})
  set(root ${TREES}/${name})
  file(REMOVE_RECURSE ${root})
  set(shared "#include <string>\ninline int counted() { static int n = 0; return ++n; }\n")
  file(WRITE ${root}/low.cpp "${shared}int low(const std::string& s) { return counted() + int(s.size()); }\n")
  file(WRITE ${root}/high.cpp "${shared}int low(const std::string&);\nint high() { return low(\"up\") + counted(); }\n")
  file(WRITE ${root}/side.cpp "${shared}int low(const std::string&);\nnamespace beside { int side() { return low(\"by\") + counted(); } }\n")
  set(extra_low)
  set(extra_high)
  set(extra_side)
  if(ARG_TO)
    file(WRITE ${root}/extra.cpp "${${ARG_SOURCE}}")
    set(extra_${ARG_TO} extra)
  endif()
  archive(${root} low low ${extra_low})
  archive(${root} high high ${extra_high})
  archive(${root} side side ${extra_side})
  file(WRITE ${root}/layers.txt "low|${root}|low||\nhigh|${root}|high|low,m|\nside|${root}|side|low|\n")
  file(WRITE ${root}/archives.txt "low|${root}/liblow.a\nhigh|${root}/libhigh.a\nside|${root}/libside.a\n")
endfunction()

# Runs the check; outcome is "passes" or "fails", and every further
# argument a text the messages must hold (with blanks for line breaks).
function(expect name outcome)
  expect_run(${name} ${outcome}
    COMMAND ${CMAKE_COMMAND} -DLAYERS=${TREES}/${name}/layers.txt -DARCHIVES=${TREES}/${name}/archives.txt
            -DNM=${NM} -DCXXFILT=${CXXFILT} -P ${CHECK}
    TEXTS ${ARGN})
endfunction()

archives(clean)
expect(clean passes "3 layer archives:" "none only from a layer above")

# A source of low that declares and calls a function of high.
set(lifted "int high();\nint lifted() { return high(); }\n")
archives(low-needs-high TO low SOURCE lifted)
expect(low-needs-high fails
  "liblow.a (extra.o) needs high() [_Z4highv], which only libhigh.a of high defines: not a layer low builds on")

# high and side both build on low, not on each other.
set(across "namespace beside { int side(); }\nint across() { return beside::side(); }\n")
archives(high-needs-side TO high SOURCE across)
expect(high-needs-side fails
  "libhigh.a (extra.o) needs beside::side() [_ZN6beside4sideEv], which only libside.a of side defines: not a layer high builds on")

# A function that high defines weakly only (an inline one it emits): low,
# needing it without its definition, links whichever user links it.
set(showing "int shown();\nint showing() { return shown(); }\n")
archives(weak-above TO low SOURCE showing)
file(APPEND ${TREES}/weak-above/high.cpp "inline int shown() { return 1; }\nint (*keep)() = shown;\n")
archive(${TREES}/weak-above high high)
expect(weak-above passes "none only from a layer above")

cases_done("the layer symbol check")
