# Included by CTest for each GoogleTest executable (see plinth_add_test_suites): one test per suite, named
# <executable>.<suite>, running the suite's tests with the environment the tree sets for tests. The
# suites are read from --gtest_list_tests and kept in PLINTH_SUITES_LIST until the executable changes.

if(NOT EXISTS "${PLINTH_SUITES_EXECUTABLE}")
  add_test("${PLINTH_SUITES_TARGET}_NOT_BUILT" "${PLINTH_SUITES_TARGET}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${PLINTH_SUITES_LIST}" OR "${PLINTH_SUITES_EXECUTABLE}" IS_NEWER_THAN "${PLINTH_SUITES_LIST}")
  execute_process(COMMAND "${PLINTH_SUITES_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${PLINTH_SUITES_EXECUTABLE} failed (${result}):\n${errors}")
  endif()
  # A suite's line ends in a dot (a typed suite's is followed by "  # TypeParam = …"); its tests follow,
  # indented by two spaces.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(counts "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  [^ ]")
      list(POP_BACK counts count)
      math(EXPR count "${count} + 1")
      list(APPEND counts ${count})
    elseif(line MATCHES "^([^ #]+)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
      list(APPEND counts 0)
    endif()
  endforeach()
  set(content "")
  foreach(suite count IN ZIP_LISTS suites counts)
    if(count EQUAL 0)
      continue()
    endif()
    # Each test had five minutes of its own; a suite has that for each of its tests, up to half an hour.
    math(EXPR timeout "${count} * 300")
    if(timeout GREATER 1800)
      set(timeout 1800)
    endif()
    string(APPEND content
      "add_test([==[${PLINTH_SUITES_TARGET}.${suite}]==] [==[${PLINTH_SUITES_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${PLINTH_SUITES_TARGET}.${suite}]==] PROPERTIES ENVIRONMENT \"\${PLINTH_SUITES_ENVIRONMENT}\" TIMEOUT ${timeout})\n")
  endforeach()
  if(content STREQUAL "")
    message(FATAL_ERROR "${PLINTH_SUITES_EXECUTABLE} lists no tests")
  endif()
  file(WRITE "${PLINTH_SUITES_LIST}" "${content}")
endif()

include("${PLINTH_SUITES_LIST}")
