# The layers of the build and the test that keeps their direction.
#
# kyronax_include_root(<target> <spelling> <folder>)
#   gives <target> an include folder of its own in the build tree,
#   include/<target>/, in which <spelling> is a link to <folder>, so that
#   the headers of <folder> are included as "<spelling>/<path below it>".
# kyronax_register_layer(<target> ROOT <folder> FOLDERS <folders...> LINKS <libraries...> [AS <spelling>])
#   records a layer: the library <target> holds the sources of <folders>
#   (below <ROOT>, spelled as headers are included, after <spelling>/ when
#   AS is given) and links <LINKS>.
function(kyronax_include_root target spelling folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  get_filename_component(parent ${root}/${spelling} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${root}/${spelling} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# kyronax_family_window_headers(<families...>)
#   names the object families (folders of main/objects) whose sources may
#   still include window headers.
# kyronax_add_layer_check()
#   adds the test LayerIncludes.UpwardIncludesFailToCompile: inside the
#   compile settings of each layer's own sources (from the build's
#   compile_commands.json), a header of every layer that it does not link,
#   directly or through others, must not be found, and a header of its own
#   must compile; and every include of each layer's headers and sources,
#   resolved as the compiler resolves it (beside the including file first),
#   must reach a file of the layer or of a layer below it
#   (LayerIncludes.TheLayerCheckNamesEachFault runs that check on small
#   builds of its own). LayerSymbols.NoArchiveNeedsASymbolOnlyALayerAboveDefines
#   reads the built archives with nm (CheckLayerSymbols.cmake): no symbol a
#   layer's archive needs is defined only by archives of layers it does not
#   build on; LayerSymbols.TheSymbolCheckNamesEachFault runs it on archives
#   of its own. Within the objects layer, whose families see one another,
#   LayerIncludes.FamiliesAndFeedsIncludeNoWindowHeaderAndNoCircle reads the
#   includes of the families and the feeds (CheckFamilyIncludes.cmake): no
#   window header but in objects/tools and in the families named above,
#   each of which must still include one, none in the feeds, and no circle
#   of families including one another. LayerIncludes.TheFamilyCheckNamesEachFault
#   runs that check on small trees of its own.
function(kyronax_register_layer target)
  cmake_parse_arguments(ARG "" "ROOT;AS" "FOLDERS;LINKS" ${ARGN})
  set(folders ${ARG_FOLDERS})
  set(links ${ARG_LINKS})
  list(JOIN folders "," folders)
  list(JOIN links "," links)
  set_property(GLOBAL APPEND PROPERTY KYRONAX_LAYERS "${target}|${ARG_ROOT}|${folders}|${links}|${ARG_AS}")
endfunction()

function(kyronax_family_window_headers)
  set_property(GLOBAL PROPERTY KYRONAX_FAMILY_WINDOW_HEADERS ${ARGN})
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

  add_test(NAME LayerIncludes.TheLayerCheckNamesEachFault
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
            -DCXX=${CMAKE_CXX_COMPILER} -DTREES=${CMAKE_BINARY_DIR}/layer-check-trees
            -P ${CMAKE_SOURCE_DIR}/cmake/tests/CheckLayerIncludesTest.cmake)

  # The archive of each layer, for the symbol check: <target>|<archive>.
  set(archives "")
  foreach(layer ${layers})
    string(REGEX REPLACE "\\|.*" "" target "${layer}")
    string(APPEND archives "${target}|$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer-archives.txt CONTENT "${archives}")
  find_program(KYRONAX_CXXFILT NAMES c++filt)
  mark_as_advanced(KYRONAX_CXXFILT)
  set(cxxfilt "")
  if(KYRONAX_CXXFILT)
    set(cxxfilt -DCXXFILT=${KYRONAX_CXXFILT})
  endif()
  add_test(NAME LayerSymbols.NoArchiveNeedsASymbolOnlyALayerAboveDefines
    COMMAND ${CMAKE_COMMAND} -DLAYERS=${CMAKE_BINARY_DIR}/layers.txt -DARCHIVES=${CMAKE_BINARY_DIR}/layer-archives.txt
            -DNM=${CMAKE_NM} ${cxxfilt}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayerSymbols.cmake)
  add_test(NAME LayerSymbols.TheSymbolCheckNamesEachFault
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/CheckLayerSymbols.cmake
            -DCXX=${CMAKE_CXX_COMPILER} -DAR=${CMAKE_AR} -DNM=${CMAKE_NM} ${cxxfilt}
            -DTREES=${CMAKE_BINARY_DIR}/symbol-check-trees
            -P ${CMAKE_SOURCE_DIR}/cmake/tests/CheckLayerSymbolsTest.cmake)

  get_property(families GLOBAL PROPERTY KYRONAX_FAMILY_WINDOW_HEADERS)
  list(JOIN families "," families)
  add_test(NAME LayerIncludes.FamiliesAndFeedsIncludeNoWindowHeaderAndNoCircle
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/main -DWINDOW_FAMILIES=${families}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckFamilyIncludes.cmake)
  add_test(NAME LayerIncludes.TheFamilyCheckNamesEachFault
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/CheckFamilyIncludes.cmake
            -DTREES=${CMAKE_BINARY_DIR}/family-check-trees
            -P ${CMAKE_SOURCE_DIR}/cmake/tests/CheckFamilyIncludesTest.cmake)
endfunction()
