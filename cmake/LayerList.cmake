# Read by the layer checks (cmake -P scripts) with include().
#
# read_layers(<layers.txt>)
#   reads the layers the build registered, one a line as
#   <target>|<root>|<folders>|<links>|<as>, and sets names (the targets
#   in their order) and for each target root_<target>, folders_<target>,
#   links_<target>, as_<target> and below_<target>: the layers it links,
#   and those they link, down to the bottom.
# folder_dir(<target> <folder> <out>)
#   the folder of a layer on disk.
# text_lines(<text> <out>)
#   the lines of a text as a list (a semicolon in a line becomes a comma).

macro(read_layers file)
  file(STRINGS ${file} _lines)
  set(names)
  foreach(_line ${_lines})
    string(REPLACE "|" ";" _fields "${_line}")
    list(APPEND _fields "" "" "" "")
    list(GET _fields 0 _name)
    list(GET _fields 1 root_${_name})
    list(GET _fields 2 folders_${_name})
    list(GET _fields 3 links_${_name})
    list(GET _fields 4 as_${_name})
    string(REPLACE "," ";" folders_${_name} "${folders_${_name}}")
    string(REPLACE "," ";" links_${_name} "${links_${_name}}")
    list(APPEND names ${_name})
  endforeach()
  foreach(_name ${names})
    set(below_${_name})
    set(_todo ${links_${_name}})
    while(_todo)
      list(POP_FRONT _todo _next)
      if(DEFINED root_${_next} AND NOT _next IN_LIST below_${_name})
        list(APPEND below_${_name} ${_next})
        list(APPEND _todo ${links_${_next}})
      endif()
    endwhile()
  endforeach()
endmacro()

function(folder_dir name folder out)
  if(folder STREQUAL ".")
    set(${out} ${root_${name}} PARENT_SCOPE)
  else()
    set(${out} ${root_${name}}/${folder} PARENT_SCOPE)
  endif()
endfunction()

function(text_lines text out)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
