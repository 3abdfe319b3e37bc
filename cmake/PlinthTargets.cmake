# Helpers shared by the layer libraries, the tests and the benchmarks.
#
# Every layer is a static library built from the sources found under its folders; each folder that
# holds headers becomes an include directory of that layer, so a file includes a class by its own
# name ("ZWObject.h") and a layer can only see the headers of the layers it links to.

function(plinth_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(PLINTH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sources are globbed, so a header that gains Q_OBJECT may be new to moc, and Ninja's moc step only
# reruns when a file it already knew changes. When the configure step sees a different file list for
# a target, drop the moc step's time stamp so that it scans again.
function(plinth_autogen_follows_globs target)
  get_target_property(srcs ${target} SOURCES)
  list(SORT srcs)
  string(SHA1 digest "${srcs}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.sha1")
  set(previous "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${stamp}" "${digest}")
  endif()
endfunction()

# plinth_layer(<target> DIRS <dir>... [EXCLUDE <regex>] [PUBLIC_LINK <lib>...] [PRIVATE_LINK <lib>...]
#              [PCH <header>...])
function(plinth_layer target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;PUBLIC_LINK;PRIVATE_LINK;PCH" ${ARGN})
  set(sources "")
  set(include_dirs "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.h")
    if(ARG_EXCLUDE)
      list(FILTER found EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    list(APPEND sources ${found})
    foreach(f IN LISTS found)
      if(f MATCHES "\\.h$")
        get_filename_component(d "${f}" DIRECTORY)
        list(APPEND include_dirs "${d}")
      endif()
    endforeach()
    list(APPEND include_dirs "${dir}")
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)
  if(NOT sources)
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${empty}" "// this layer has no sources yet\n")
    list(APPEND sources "${empty}")
  endif()
  add_library(${target} STATIC ${sources})
  plinth_autogen_follows_globs(${target})
  target_include_directories(${target} PUBLIC ${include_dirs})
  if(ARG_PUBLIC_LINK)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINK})
  endif()
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
  if(ARG_PCH AND PLINTH_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
  plinth_apply_warnings(${target})
endfunction()

# The environment every test runs in: the offscreen platform and the test data folders.
set(PLINTH_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;PLINTH_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;PLINTH_TEST_GOLDEN=${PROJECT_SOURCE_DIR}/tests/golden;PLINTH_TEST_STUBS=${PROJECT_SOURCE_DIR}/tests/stubs")

# plinth_test(<name> SOURCES <file>... LINK <lib>...)
# One GoogleTest executable; every test suite is registered with CTest and runs headless, with the
# project's own fontconfig file so text renders the same on every machine.
function(plinth_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  plinth_autogen_follows_globs(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} plinth_testsupport GTest::gmock)
  # Every test shares one precompiled header (built once, by plinth_test_pch).
  if(PLINTH_PCH)
    target_precompile_headers(${name} REUSE_FROM plinth_test_pch)
  endif()
  plinth_apply_warnings(${name})
  plinth_add_test_suites(${name})
endfunction()

set(PLINTH_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/PlinthTestSuites.cmake")

# plinth_add_test_suites(<target>)
# Registers each test suite of a GoogleTest executable with CTest as one test, run in one process: the
# tests of a suite share the program's start-up, which (loading the libraries) costs more than most tests.
# CTest lists the suites when it runs, and lists them again whenever the executable is newer than its list.
function(plinth_add_test_suites target)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(PLINTH_SUITES_TARGET [==[${target}]==])
set(PLINTH_SUITES_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(PLINTH_SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(PLINTH_SUITES_ENVIRONMENT [==[${PLINTH_TEST_ENVIRONMENT}]==])
include([==[${PLINTH_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
