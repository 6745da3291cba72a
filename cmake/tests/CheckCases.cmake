# Read by the tests of the layer checks (cmake -P scripts) with include().
#
# expect_run(<case> <outcome> COMMAND <command...> [TEXTS <text...>])
#   runs the check's command and holds it to its outcome, "passes" or
#   "fails", and its messages to holding every text (with blanks for line
#   breaks); a case that goes otherwise is reported and counted.
# cases_done(<what>)
#   fails, naming <what>, when a case went wrong.

function(expect_run name outcome)
  cmake_parse_arguments(ARG "" "" "COMMAND;TEXTS" ${ARGN})
  execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  set(wrong "")
  if(outcome STREQUAL "passes" AND NOT code EQUAL 0)
    set(wrong "it failed")
  elseif(outcome STREQUAL "fails" AND code EQUAL 0)
    set(wrong "it passed")
  endif()
  foreach(text ${ARG_TEXTS})
    string(FIND "${flat}" "${text}" at)
    if(at EQUAL -1)
      string(APPEND wrong "; no \"${text}\"")
    endif()
  endforeach()
  if(NOT wrong STREQUAL "")
    message(SEND_ERROR "${name}: ${wrong}:\n${out}")
    set_property(GLOBAL APPEND PROPERTY CHECK_CASES_WRONG ${name})
  endif()
endfunction()

function(cases_done what)
  get_property(wrong GLOBAL PROPERTY CHECK_CASES_WRONG)
  if(wrong)
    list(LENGTH wrong n)
    message(FATAL_ERROR "${what} went wrong in ${n} of its cases")
  endif()
endfunction()
