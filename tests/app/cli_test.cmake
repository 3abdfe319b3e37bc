# Command-line behaviour of the executable: --help and --version succeed, unknown options fail, and
# a batch job runs without a display.
function(run_case expect_ok)
  execute_process(COMMAND ${PLINTHWORK} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "plinthwork ${ARGN} exited ${rc}: ${out}${err}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "plinthwork ${ARGN} succeeded but should fail")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

run_case(TRUE --help)
if(NOT last_out MATCHES "Usage: plinthwork")
  message(FATAL_ERROR "--help printed no usage")
endif()
set(help_out "${last_out}")
run_case(TRUE --version)
if(NOT last_out MATCHES "^Plinthwork [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version printed '${last_out}'")
endif()
run_case(FALSE --no-such-option)
if(NOT last_err MATCHES "unknown option")
  message(FATAL_ERROR "an unknown option gave no message")
endif()

# Without a job the program starts the editor, which needs a display: with none it says so and
# exits 69 instead of failing in the toolkit.
foreach(args "" "project.plinth")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${PLINTHWORK} ${args}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 69 OR NOT err STREQUAL "plinthwork: no display; use --batch-json for exports\n")
    message(FATAL_ERROR "plinthwork ${args} without a display exited ${rc}: ${out}${err}")
  endif()
endforeach()
# "--batch-json" with nothing after it is a missing argument, refused like an unknown option, with
# or without a display.
foreach(display "--unset=DISPLAY" "QT_QPA_PLATFORM=offscreen")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=WAYLAND_DISPLAY ${display}
            ${PLINTHWORK} project.plinth --batch-json
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 64 OR NOT err MATCHES "'--batch-json' needs a job file")
    message(FATAL_ERROR "--batch-json alone (${display}) exited ${rc}: '${out}${err}'")
  endif()
endforeach()
if(NOT help_out MATCHES "project\\.plinth")
  message(FATAL_ERROR "--help does not name the projects to open: ${help_out}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
          ${PLINTHWORK} project.plinth --no-such-option
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 64)
  message(FATAL_ERROR "an unknown option without a display exited ${rc}")
endif()

# A batch job starts the application without a display: with no platform chosen and no display
# around, it still reaches the job (here a job file that is missing) instead of failing for want
# of a screen. Its folders lie in a scratch folder, never in the user's.
set(folders "${CMAKE_CURRENT_BINARY_DIR}/plinthwork_cli_folders")
file(REMOVE_RECURSE "${folders}")
file(MAKE_DIRECTORY "${folders}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
          PLINTH_FOLDERS_ROOT=${folders} ${PLINTHWORK} --batch-json "${folders}/job.json"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${folders}")
if(rc EQUAL 0 OR NOT err MATCHES "\\*\\* fatal: ")
  message(FATAL_ERROR "a batch job exited ${rc} without its fatal line: ${out}${err}")
endif()
if(err MATCHES "qt\\.qpa|could not connect to display|platform plugin")
  message(FATAL_ERROR "a batch job needed a display: ${err}")
endif()
