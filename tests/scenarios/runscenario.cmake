# SPDX-License-Identifier: BSD-3-Clause
# Plays one end-to-end scenario and compares the host's transcript with the
# expected one, line for line.
#
#   cmake -DHOST=qelsimhost -DNAME=name -DDIR=tests/scenarios -DWORK=build/dir
#         [-DARGS=--trace;...] [-DEXIT=0] [-DQUIET=ON] [-DLAUNCHER=wine.sh] [-DPLATFORM=windows]
#         -P runscenario.cmake
#
# DIR/NAME.json is the scenario (left out when it does not exist) and
# DIR/NAME.jsonl the expected transcript; every line of DIR/NAME.stderr, when
# present, must appear in what the host writes to standard error; with QUIET,
# none of Qt's known, harmless platform messages may appear there. The host
# runs in WORK, where relative screenshot paths land; the transcript it wrote
# is kept there as NAME.jsonl for a look after a failure. LAUNCHER, when
# given, runs the host (Wine for the Windows build). With PLATFORM, a
# transcript DIR/NAME.PLATFORM.jsonl, where there is one, is the expected one
# instead: on Windows the plug-in shows and sends texts in the ANSI code
# page, where the host's JSON has UTF-8.
cmake_minimum_required(VERSION 3.19)

foreach(required HOST NAME DIR WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "runscenario: ${required} is not set")
    endif()
endforeach()
if(NOT DEFINED EXIT)
    set(EXIT 0)
endif()

set(command ${LAUNCHER} ${HOST} ${ARGS})
if(EXISTS ${DIR}/${NAME}.json)
    list(APPEND command ${DIR}/${NAME}.json)
endif()
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${command}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE code)
set(actual_file ${WORK}/${NAME}.jsonl)
file(WRITE ${actual_file} "${actual}")

set(failures "")
if(NOT code STREQUAL EXIT)
    string(APPEND failures "exit code ${code}, expected ${EXIT}\n")
endif()

set(expected_file ${DIR}/${NAME}.jsonl)
if(DEFINED PLATFORM AND EXISTS ${DIR}/${NAME}.${PLATFORM}.jsonl)
    set(expected_file ${DIR}/${NAME}.${PLATFORM}.jsonl)
endif()
get_filename_component(expected_name ${expected_file} NAME)
file(READ ${expected_file} expected)
if(NOT actual STREQUAL expected)
    execute_process(COMMAND diff -u --label expected/${expected_name} --label actual/${NAME}.jsonl
                            ${expected_file} ${actual_file}
        OUTPUT_VARIABLE difference)
    if(difference STREQUAL "")
        set(difference "(diff is not available; compare ${expected_file} with ${actual_file})\n")
    endif()
    string(APPEND failures "the transcript differs from the expected one:\n${difference}")
endif()

if(EXISTS ${DIR}/${NAME}.stderr)
    file(STRINGS ${DIR}/${NAME}.stderr wanted_lines)
    foreach(wanted IN LISTS wanted_lines)
        string(FIND "${errors}" "${wanted}" at)
        if(at EQUAL -1)
            string(APPEND failures "standard error lacks the line: ${wanted}\n")
        endif()
    endforeach()
endif()

if(QUIET)
    foreach(noise "XDG_RUNTIME_DIR not set" "does not support propagateSizeHints()" "does not support raise()")
        string(FIND "${errors}" "${noise}" at)
        if(NOT at EQUAL -1)
            string(APPEND failures "standard error has Qt's harmless message: ${noise}\n")
        endif()
    endforeach()
endif()

if(NOT failures STREQUAL "")
    string(REPLACE ";" " " shown "${command}")
    # Printed as it is: an error message would be reflowed into paragraphs.
    message("${shown}\n${failures}standard error was:\n${errors}")
    message(FATAL_ERROR "scenario ${NAME} failed")
endif()
