# cmake -DCHECK=<CheckFamilyIncludes.cmake> -DTREES=<scratch folder> -P CheckFamilyIncludesTest.cmake
#
# Runs the check of the families' and the feeds' includes on small source
# trees, each the tree below with one fault or none, and holds it to its
# outcome and to messages that name the file and the include at fault.

cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)

# A tree in which nothing is at fault: family b may include window
# headers and does, the window tools do, and a family's tests and the
# feeds' tests include what they like.
function(tree name)
  set(root ${TREES}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/objects/a/A.h "#include \"engine/model/Object.h\"\n")
  file(WRITE ${root}/objects/b/B.h "#include \"objects/a/A.h\"\n")
  file(WRITE ${root}/objects/b/B.cpp "#include \"objects/b/B.h\"\n\n#include \"engine/window/Window3D.h\"\n")
  file(WRITE ${root}/objects/tools/Cursor.cpp "#include \"engine/window/Window3D.h\"\n")
  file(WRITE ${root}/objects/a/tests/ATest.cpp "#include \"engine/window/Window3D.h\"\n#include \"objects/b/B.h\"\n")
  file(WRITE ${root}/objects/ObjectTypes.cpp "#include \"objects/a/A.h\"\n#include \"objects/b/B.h\"\n")
  file(WRITE ${root}/feeds/Gps.cpp "#include \"engine/scene/Scene3D.h\"\n")
  file(WRITE ${root}/feeds/tests/GpsTest.cpp "#include \"engine/window/TimeControl.h\"\n")
endfunction()

# Runs the check on the tree with the families allowed window headers;
# outcome is "passes" or "fails", and every further argument a text the
# messages must hold (with blanks for line breaks).
function(expect name allowed outcome)
  expect_run(${name} ${outcome}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${TREES}/${name} -DWINDOW_FAMILIES=${allowed} -P ${CHECK}
    TEXTS ${ARGN})
endfunction()

tree(clean)
expect(clean b passes "3 object families and the feeds: no window header out of place, no circle")

tree(window-off-the-list)
file(WRITE ${TREES}/window-off-the-list/objects/a/A.cpp "#include \"objects/a/A.h\"\n#include \"engine/window/ViewManager.h\"\n")
expect(window-off-the-list b fails
  "objects/a/A.cpp includes engine/window/ViewManager.h: an object family draws through the drawing context")

tree(listed-without-window)
expect(listed-without-window "b,a" fails
  "objects/a includes no window header any more: take it off the list")

tree(listed-unknown)
expect(listed-unknown "b,c" fails "c, on the list of families allowed window headers")

# Spelled from the file's own folder, a window header is still one, and
# so is a header of another family.
tree(window-by-relative-path)
file(WRITE ${TREES}/window-by-relative-path/engine/window/Window3D.h "class Window3D;\n")
file(WRITE ${TREES}/window-by-relative-path/objects/a/A.cpp "#include \"../../engine/window/Window3D.h\"\n")
expect(window-by-relative-path b fails
  "objects/a/A.cpp includes ../../engine/window/Window3D.h (engine/window/Window3D.h): an object family draws")

tree(circle-by-relative-path)
file(WRITE ${TREES}/circle-by-relative-path/objects/a/A.cpp "#include \"../b/B.h\"\n")
expect(circle-by-relative-path b fails
  "include one another in a circle, a -> b -> a"
  "a -> b: objects/a/A.cpp includes ../b/B.h (objects/b/B.h)")

tree(window-in-feeds)
file(WRITE ${TREES}/window-in-feeds/feeds/Ais.cpp "#include \"feeds/Ais.h\"\n#  include <engine/window/TimeControl.h>\n")
expect(window-in-feeds b fails
  "feeds/Ais.cpp includes engine/window/TimeControl.h: the feeds build on the scene")

# a -> c -> b -> a; the include of a is cut at a semicolon when read.
tree(circle)
file(WRITE ${TREES}/circle/objects/a/A.cpp "#include \"objects/c/C.h\" // c; the rest\n")
file(WRITE ${TREES}/circle/objects/c/C.h "#include \"objects/b/B.h\"\n")
expect(circle b fails
  "include one another in a circle, a -> c -> b -> a"
  "a -> c: objects/a/A.cpp includes objects/c/C.h"
  "c -> b: objects/c/C.h includes objects/b/B.h"
  "b -> a: objects/b/B.h includes objects/a/A.h")

cases_done("the family include check")
