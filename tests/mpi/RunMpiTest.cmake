# Runs a script through tessarin on several MPI ranks and checks it.
#   PROGRAM  the tessarin binary       MPIEXEC  the MPI launcher
#   SCRIPT   the Lua script            RANKS    the number of ranks
#   MODE     SAME:  the script runs alone and on RANKS ranks; both end with
#                   status 0 and the same standard output and error, and
#                   with TESSARIN_ALL_RANKS every rank's output (without the
#                   "finished" lines, which only rank 0 writes) is that of
#                   the run alone: every rank holds every result.
#            EACH:  on RANKS ranks with TESSARIN_ALL_RANKS set; the lines of
#                   all ranks, sorted, must equal NAME.out.
#            FAILS: on RANKS ranks; status 1, and every line of NAME.err
#                   must appear in standard error.
# The launcher runs with --oversubscribe (more ranks than cores) and only
# over shared memory (no network is needed); running as root is allowed, as
# CI runs as root.
cmake_policy(SET CMP0054 NEW)
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(file ${SCRIPT} NAME)
string(REGEX REPLACE "\\.[a-z]+$" "" base ${SCRIPT})
get_filename_component(name ${base} NAME)

set(ENV{OMPI_ALLOW_RUN_AS_ROOT} 1)
set(ENV{OMPI_ALLOW_RUN_AS_ROOT_CONFIRM} 1)
set(ENV{OMPI_MCA_btl} "self,vader")
set(ENV{OMPI_MCA_btl_vader_single_copy_mechanism} "none")
set(ENV{OMPI_MCA_rmaps_base_oversubscribe} 1)
unset(ENV{TESSARIN_ALL_RANKS})
# Under AddressSanitizer (scripts/test --sanitize) the ranks run without leak
# detection: Open MPI does not free everything it allocates (some of it in
# plugins already unloaded at exit, which no suppression can name).  The run
# alone of SAME keeps leak detection for the program's own code.
set(asan_alone "$ENV{ASAN_OPTIONS}")
set(asan_ranks "$ENV{ASAN_OPTIONS}:detect_leaks=0")
set(ENV{ASAN_OPTIONS} "${asan_ranks}")
set(launch ${MPIEXEC} -n ${RANKS})

function(fail text)
  message(FATAL_ERROR "${file}: ${text}")
endfunction()

if(MODE STREQUAL "SAME")
  set(ENV{TESSARIN_TEST_RANKS} 1)
  set(ENV{ASAN_OPTIONS} "${asan_alone}")
  execute_process(COMMAND ${PROGRAM} ${file} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE status1 OUTPUT_VARIABLE out1 ERROR_VARIABLE err1 TIMEOUT 300)
  set(ENV{ASAN_OPTIONS} "${asan_ranks}")
  if(NOT status1 STREQUAL "0" OR out1 STREQUAL "")
    fail("alone: status ${status1}\n${out1}\n${err1}")
  endif()
  set(ENV{TESSARIN_TEST_RANKS} ${RANKS})
  execute_process(COMMAND ${launch} ${PROGRAM} ${file} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT status STREQUAL "0")
    fail("on ${RANKS} ranks: status ${status}\n${err}")
  endif()
  if(NOT out STREQUAL out1)
    fail("standard output differs.\n--- on ${RANKS} ranks:\n${out}\n--- alone:\n${out1}")
  endif()
  if(NOT err STREQUAL err1)
    fail("standard error differs.\n--- on ${RANKS} ranks:\n${err}\n--- alone:\n${err1}")
  endif()

  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/mpi-${name}-output)
  file(REMOVE_RECURSE ${outdir})
  set(ENV{TESSARIN_ALL_RANKS} 1)
  execute_process(COMMAND ${launch} --output-filename ${outdir} ${PROGRAM} ${file}
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET
                  TIMEOUT 300)
  if(NOT status STREQUAL "0")
    fail("on ${RANKS} ranks, every rank writing: status ${status}")
  endif()
  string(REGEX REPLACE "finished [0-9]+\n" "" want "${out1}")
  math(EXPR last "${RANKS} - 1")
  foreach(rank RANGE ${last})
    file(GLOB rankout ${outdir}/*/rank.${rank}/stdout)
    if(NOT rankout)
      fail("no output of rank ${rank} in ${outdir}")
    endif()
    file(READ ${rankout} got)
    string(REGEX REPLACE "finished [0-9]+\n" "" got "${got}")
    if(NOT got STREQUAL want)
      fail("rank ${rank} holds other results.\n--- rank ${rank}:\n${got}\n--- alone:\n${want}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${outdir})

elseif(MODE STREQUAL "EACH")
  set(ENV{TESSARIN_ALL_RANKS} 1)
  execute_process(COMMAND ${launch} ${PROGRAM} ${file} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT status STREQUAL "0")
    fail("status ${status}\n${err}")
  endif()
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  list(SORT lines)
  list(JOIN lines "\n" got)
  file(READ ${base}.out want)
  string(REGEX REPLACE "\n$" "" want "${want}")
  if(NOT got STREQUAL want)
    fail("sorted output differs.\n--- got:\n${got}\n--- expected:\n${want}")
  endif()

elseif(MODE STREQUAL "FAILS")
  execute_process(COMMAND ${launch} ${PROGRAM} ${file} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT status STREQUAL "1")
    fail("status ${status}, expected 1\n${out}\n${err}")
  endif()
  file(STRINGS ${base}.err wanted)
  foreach(line ${wanted})
    string(FIND "${err}" "${line}" at)
    if(at EQUAL -1)
      fail("standard error lacks the line\n${line}\n--- got:\n${err}")
    endif()
  endforeach()

else()
  fail("unknown MODE ${MODE}")
endif()
