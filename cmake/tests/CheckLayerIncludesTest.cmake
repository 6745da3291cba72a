# cmake -DCHECK=<CheckLayerIncludes.cmake> -DCXX=<compiler> -DTREES=<scratch folder>
#       -P CheckLayerIncludesTest.cmake
#
# Runs the check of the layers' includes on small builds of two layers,
# low and high (which builds on low), each with their include folders laid
# out as the build lays them (include/<layer>/<folder> a link to the
# folder) and the compile command of one source each, with one fault or
# none, and holds it to its outcome and to messages that name the file and
# the include at fault.

cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)

# A tree in which nothing is at fault.
function(tree name)
  set(root ${TREES}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/src/low/Low.h "#pragma once\nint low();\n")
  file(WRITE ${root}/src/low/Low.cpp "#include \"low/Low.h\"\n\n#include <vector>\n\nint low() { return 0; }\n")
  file(WRITE ${root}/src/high/High.h "#pragma once\n#include \"low/Low.h\"\nint high();\n")
  file(WRITE ${root}/src/high/High.cpp "#include \"high/High.h\"\n\nint high() { return low(); }\n")
  set(layers "")
  set(commands "[\n")
  foreach(layer low high)
    file(MAKE_DIRECTORY ${root}/include/${layer})
    file(CREATE_LINK ${root}/src/${layer} ${root}/include/${layer}/${layer} SYMBOLIC)
  endforeach()
  string(APPEND layers "low|${root}/src|low||\nhigh|${root}/src|high|low|\n")
  foreach(layer low high)
    set(flags "-I${root}/include/${layer}")
    if(layer STREQUAL "high")
      string(APPEND flags " -I${root}/include/low")
    endif()
    string(TOUPPER ${layer} cap)
    string(SUBSTRING ${cap} 0 1 first)
    string(SUBSTRING ${layer} 1 -1 rest)
    set(source ${root}/src/${layer}/${first}${rest}.cpp)
    string(APPEND commands "{\n  \"directory\": \"${root}\",\n"
      "  \"command\": \"${CXX} ${flags} -o ${layer}.o -c ${source}\",\n"
      "  \"file\": \"${source}\",\n  \"output\": \"${layer}.o\"\n},\n")
  endforeach()
  string(APPEND commands "]\n")
  file(WRITE ${root}/layers.txt "${layers}")
  file(WRITE ${root}/compile_commands.json "${commands}")
endfunction()

# Runs the check on the tree; outcome is "passes" or "fails", and every
# further argument a text the messages must hold (with blanks for line
# breaks, and <tree> for the tree's folder).
function(expect name outcome)
  set(root ${TREES}/${name})
  string(REPLACE "<tree>" "${root}" texts "${ARGN}")
  expect_run(${name} ${outcome}
    COMMAND ${CMAKE_COMMAND} -DLAYERS=${root}/layers.txt -DCOMMANDS=${root}/compile_commands.json
            -DPROBES=${root}/probes -P ${CHECK}
    TEXTS ${texts})
endfunction()

tree(clean)
expect(clean passes "layer include checks passed")

# The relative path compiles: the compiler finds the file beside the
# source first.
tree(relative-in-a-source)
file(WRITE ${TREES}/relative-in-a-source/src/low/Lift.cpp "#include \"low/Low.h\"\n#include \"../high/High.h\"\n")
expect(relative-in-a-source fails
  "<tree>/src/low/Lift.cpp includes \"../high/High.h\", which is <tree>/src/high/High.h of high, a layer low does not build on")

# A header of low that no source of low includes: only high compiles it.
tree(header-only-high-compiles)
file(WRITE ${TREES}/header-only-high-compiles/src/low/Lifted.h "#pragma once\n#include <high/High.h>\nint lifted();\n")
file(APPEND ${TREES}/header-only-high-compiles/src/high/High.cpp "#include \"low/Lifted.h\"\n")
expect(header-only-high-compiles fails
  "<tree>/src/low/Lifted.h includes <high/High.h>, which is <tree>/src/high/High.h of high, a layer low does not build on")

# Up out of low's folder in its include folder, which is a link to the
# folder: the compiler lands beside it, in high's.
tree(up-through-the-include-folder)
file(WRITE ${TREES}/up-through-the-include-folder/src/low/Low.cpp "#include \"low/../high/High.h\"\n")
expect(up-through-the-include-folder fails
  "<tree>/src/low/Low.cpp includes \"low/../high/High.h\", which is <tree>/src/high/High.h of high")

cases_done("the layer include check")
