# cmake -DLAYERS=<layers.txt> -DARCHIVES=<layer-archives.txt> -DNM=<nm>
#       [-DCXXFILT=<c++filt>] -P CheckLayerSymbols.cmake
#
# Checks that no layer's static archive needs a symbol that only a layer
# it does not build on defines: the includes may all be in order and still
# a source of a lower layer may declare and call a function of an upper
# one. <layers.txt> is the list of layers of the build (as
# CheckLayerIncludes.cmake reads it); each line of <layer-archives.txt> is
# <target>|<archive>.
#
# For each archive, nm lists the global symbols of its members. A symbol a
# member leaves undefined (U) is the archive's need unless a member of the
# same archive defines it. A need is in order when the archive of the
# layer itself or of a layer below it defines it, strongly or weakly, and
# when no layer's archive defines it strongly (a symbol of the system's
# libraries, or an inline function or template instance, which each user
# emits for itself as a weak or unique symbol: W, V, u). It is at fault
# when only archives of layers the layer does not build on (above it or
# beside it) hold a strong definition of it: the archive would not link
# without them.

cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/LayerList.cmake)
read_layers(${LAYERS})
file(STRINGS ${ARCHIVES} lines)
foreach(line ${lines})
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 archive_${name})
endforeach()

# What each archive defines (defined_<layer>_<symbol id>), which layers
# define each symbol strongly (strong_<symbol id>) and what each archive
# needs (needs_<layer>: "<symbol id>|<member>|<symbol>").
foreach(name ${names})
  if(NOT EXISTS ${archive_${name}})
    message(FATAL_ERROR "${name}: no archive ${archive_${name}}; build first")
  endif()
  execute_process(COMMAND ${NM} -A -P -g ${archive_${name}}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: nm cannot read ${archive_${name}}:\n${err}")
  endif()
  text_lines("${out}" out)
  set(undefined)
  foreach(line ${out})
    # <archive>[<member>]: <symbol> <kind> [<value> <size>]
    if(NOT line MATCHES "\\[([^]]+)\\]: ([^ ]+) ([A-Za-z])")
      continue()
    endif()
    set(member "${CMAKE_MATCH_1}")
    set(symbol "${CMAKE_MATCH_2}")
    set(kind "${CMAKE_MATCH_3}")
    string(MAKE_C_IDENTIFIER "${symbol}" id)
    if(kind STREQUAL "U")
      list(APPEND undefined "${id}|${member}|${symbol}")
    elseif(kind MATCHES "^[wv]$")
      # A weak reference: left at null where nothing defines it.
    else()
      set(defined_${name}_${id} 1)
      if(NOT kind MATCHES "^[WVu]$")
        list(APPEND strong_${id} ${name})
      endif()
    endif()
  endforeach()
  set(needs_${name} ${undefined})
endforeach()

set(faults)
set(checked 0)
foreach(name ${names})
  set(seen)
  foreach(need ${needs_${name}})
    string(REPLACE "|" ";" need "${need}")
    list(GET need 0 id)
    if(DEFINED defined_${name}_${id} OR id IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${id})
    math(EXPR checked "${checked} + 1")
    set(below_defines FALSE)
    foreach(lower ${below_${name}})
      if(DEFINED defined_${lower}_${id})
        set(below_defines TRUE)
        break()
      endif()
    endforeach()
    if(below_defines OR NOT DEFINED strong_${id})
      continue()
    endif()
    list(GET need 1 member)
    list(GET need 2 symbol)
    set(owners "")
    foreach(owner ${strong_${id}})
      get_filename_component(file ${archive_${owner}} NAME)
      list(APPEND owners "${file} of ${owner}")
    endforeach()
    list(REMOVE_DUPLICATES owners)
    list(LENGTH owners n)
    set(verb defines)
    if(n GREATER 1)
      set(verb define)
    endif()
    list(JOIN owners " and " owners)
    get_filename_component(file ${archive_${name}} NAME)
    list(APPEND faults "${symbol}")
    list(APPEND fault_users "${file} (${member})")
    list(APPEND fault_owners "which only ${owners} ${verb}: not a layer ${name} builds on")
  endforeach()
endforeach()

if(faults)
  # The symbols as the sources name them, where c++filt is at hand.
  set(shown ${faults})
  if(CXXFILT)
    execute_process(COMMAND ${CXXFILT} ${faults} RESULT_VARIABLE code OUTPUT_VARIABLE out)
    string(REGEX REPLACE "\n$" "" out "${out}")
    text_lines("${out}" out)
    list(LENGTH out got)
    list(LENGTH faults want)
    if(code EQUAL 0 AND got EQUAL want)
      set(shown ${out})
    endif()
  endif()
  list(LENGTH faults count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET shown ${i} symbol)
    list(GET faults ${i} mangled)
    list(GET fault_users ${i} user)
    list(GET fault_owners ${i} owners)
    if(NOT symbol STREQUAL mangled)
      set(symbol "${symbol} [${mangled}]")
    endif()
    message(SEND_ERROR "${user} needs ${symbol}, ${owners}")
  endforeach()
  message(FATAL_ERROR "${count} of the symbols the layer archives need are defined only by layers they do not build on")
endif()
list(LENGTH names count)
message(STATUS "${count} layer archives: ${checked} symbols they need from outside, none only from a layer above")
