# The layers of the build and the test that keeps their direction.
#
# kyronax_register_layer(<target> ROOT <folder> FOLDERS <folders...> LINKS <libraries...>)
#   records a layer: the library <target> holds the sources of <folders>
#   (spelled as headers are included, below <ROOT>) and links <LINKS>.
# kyronax_add_layer_check()
#   adds the test LayerIncludes.UpwardIncludesFailToCompile: inside the
#   compile settings of each layer's own sources (from the build's
#   compile_commands.json), a header of every layer that it does not link,
#   directly or through others, must not be found, and a header of its own
#   must compile.
function(kyronax_register_layer target)
  cmake_parse_arguments(ARG "" "ROOT" "FOLDERS;LINKS" ${ARGN})
  set(folders ${ARG_FOLDERS})
  set(links ${ARG_LINKS})
  list(JOIN folders "," folders)
  list(JOIN links "," links)
  set_property(GLOBAL APPEND PROPERTY KYRONAX_LAYERS "${target}|${ARG_ROOT}|${folders}|${links}")
endfunction()

function(kyronax_add_layer_check)
  get_property(layers GLOBAL PROPERTY KYRONAX_LAYERS)
  list(JOIN layers "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${text}\n")
  add_test(NAME LayerIncludes.UpwardIncludesFailToCompile
    COMMAND ${CMAKE_COMMAND} -DLAYERS=${CMAKE_BINARY_DIR}/layers.txt
            -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
            -DPROBES=${CMAKE_BINARY_DIR}/layer-probes
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
  set_tests_properties(LayerIncludes.UpwardIncludesFailToCompile PROPERTIES TIMEOUT 300)
endfunction()
