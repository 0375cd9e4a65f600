# One way to declare a test program.
#
# ts_test(NAME SOURCES... [LIBS lib...] [DEFINES def...] [NEEDS target...]
#         [PROPERTIES prop value...] [NO_DISCOVERY] [BASE])
# A GoogleTest program linked to LIBS and the tests' support library (tests/support: its
# main, temporary folders, objects by path, failing saves); its tests are discovered for ctest
# unless NO_DISCOVERY is given (then call ts_discover_tests yourself). NEEDS names targets
# the tests run (the game program, the course generator), built before them. BASE: the
# program links no game (it tests a library below it, or runs the game program), so it
# takes the support that needs none: a fresh log around each test instead of a fresh run
# of the game, and no objects of a live scene.
function(ts_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_DISCOVERY;BASE" "" "LIBS;DEFINES;NEEDS;PROPERTIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  if(arg_BASE)
    target_link_libraries(${name} PRIVATE ${arg_LIBS} ts_test_base_main)
  else()
    target_link_libraries(${name} PRIVATE ${arg_LIBS} ts_test_support)
  endif()
  target_compile_options(${name} PRIVATE ${TS_TEST_COMPILE_OPTIONS})
  if(arg_DEFINES)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
  if(NOT arg_NO_DISCOVERY)
    ts_discover_tests(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# ts_discover_tests(NAME [TEST_FILTER f] [TEST_SUFFIX s] [PROPERTIES prop value...])
# Registers each test of a GoogleTest program with ctest. A test that calls GTEST_SKIP
# (no GL context, say) is reported as skipped, not as passed. The tests are listed when ctest
# runs, not after each link, so a rebuild runs no test program.
function(ts_discover_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_FILTER;TEST_SUFFIX" "PROPERTIES")
  set(extra "")
  if(arg_TEST_FILTER)
    list(APPEND extra TEST_FILTER ${arg_TEST_FILTER})
  endif()
  if(arg_TEST_SUFFIX)
    list(APPEND extra TEST_SUFFIX ${arg_TEST_SUFFIX})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${extra}
                       PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${arg_PROPERTIES})
endfunction()
