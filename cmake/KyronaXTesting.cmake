# The main of every test program: Google Test's, which names each expected
# skip and fails a test whose skip tests/expected-skips.txt does not name.
add_library(kyrx_test_main STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/main/TestMain.cpp)
target_link_libraries(kyrx_test_main PUBLIC GTest::gtest)
target_compile_definitions(kyrx_test_main PRIVATE
  KYRX_EXPECTED_SKIPS="${CMAKE_SOURCE_DIR}/tests/expected-skips.txt")

# kyrx_add_tests(<target> DIR <folder> LIBS <libraries...>)
# Builds every *.cpp in <folder> into one GoogleTest program and registers
# each of its tests with CTest, so that ctest -j runs them side by side.
function(kyrx_add_tests target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(KYRONAX_SANITIZE)
    # The tests through the running program (*ProgramTest.cpp) stay on the
    # plain build: under the sanitizers the program's start costs more than
    # most tests, and the display's libraries keep memory to the end.
    list(FILTER sources EXCLUDE REGEX "ProgramTest\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock kyrx_test_main)
  target_compile_definitions(${target} PRIVATE
    KYRX_TESTDATA="${KYRONAX_TESTDATA}"
    KYRX_TEST_SOURCE_DIR="${ARG_DIR}"
    KYRX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(KYRONAX_SANITIZE)
    # Under the sanitizers each program runs once, all its tests in one
    # process (starting a process under them costs more than most tests);
    # the tests that run the program itself (their suites named ProgramStart
    # or ending in Program) stay on the plain build.
    add_test(NAME ${target} COMMAND ${target} --gtest_filter=-ProgramStart.*:*Program.*
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "KYRX_TESTDATA=${KYRONAX_TESTDATA}" TIMEOUT 1800)
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES ENVIRONMENT "KYRX_TESTDATA=${KYRONAX_TESTDATA}" TIMEOUT 300)
  endif()
endfunction()
