# Runs PROGRAM on SCRIPT in the script's folder and compares exit status,
# standard output and standard error with the files beside the script
# (exactly, but for the number ranges of TextMatches.cmake).
cmake_minimum_required(VERSION 3.18)
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(file ${SCRIPT} NAME)
string(REGEX REPLACE "\\.[a-z]+$" "" base ${SCRIPT})

# NAME.args, when present, replaces the argument list (words separated by
# blanks; an empty file means no argument at all).
set(arguments ${file})
if(EXISTS ${base}.args)
  file(READ ${base}.args arguments)
  string(STRIP "${arguments}" arguments)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
endif()

# NAME.env, when present, sets environment variables for the run, one
# NAME=value per line (lines starting with # are comments).
if(EXISTS ${base}.env)
  file(STRINGS ${base}.env settings)
  foreach(setting ${settings})
    if(setting MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    elseif(NOT setting MATCHES "^#")
      message(FATAL_ERROR "${base}.env: not NAME=value: ${setting}")
    endif()
  endforeach()
endif()

execute_process(COMMAND ${PROGRAM} ${arguments}
                WORKING_DIRECTORY ${dir}
                RESULT_VARIABLE status
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err
                TIMEOUT 300)

set(want_status 0)
if(EXISTS ${base}.status)
  file(STRINGS ${base}.status want_status LIMIT_COUNT 1)
endif()
set(want_out "")
if(EXISTS ${base}.out)
  file(READ ${base}.out want_out)
endif()
set(want_err "")
if(EXISTS ${base}.err)
  file(READ ${base}.err want_err)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/TextMatches.cmake)
set(failed FALSE)
if(NOT "${status}" STREQUAL "${want_status}")
  message("exit status: got '${status}', expected '${want_status}'")
  set(failed TRUE)
endif()
text_matches("${out}" "${want_out}" out_matches)
if(NOT out_matches)
  message("standard output differs.\n--- got:\n${out}\n--- expected:\n${want_out}")
  set(failed TRUE)
endif()
text_matches("${err}" "${want_err}" err_matches)
if(NOT err_matches)
  message("standard error differs.\n--- got:\n${err}\n--- expected:\n${want_err}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "${file} failed")
endif()
