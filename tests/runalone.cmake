# SPDX-License-Identifier: BSD-3-Clause
# Runs every test function of a QtTest program by itself, and with ROWS=ON
# every data row of it by itself too, so that no test passes only because an
# earlier one set something up. Fails naming each that failed.
#   cmake -DTEST=tst_x [-DROWS=ON] [-DLAUNCHER=wine.sh] -P runalone.cmake
# LAUNCHER, when given, runs the program (Wine for the Windows build).
cmake_minimum_required(VERSION 3.19)
if(NOT DEFINED TEST)
    message(FATAL_ERROR "runalone.cmake needs -DTEST=...")
endif()

execute_process(COMMAND ${LAUNCHER} ${TEST} -functions OUTPUT_VARIABLE functions RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST} -functions failed: ${result}")
endif()
# A Windows program's text output ends its lines with CR LF.
string(REPLACE "\r" "" functions "${functions}")
string(REGEX MATCHALL "[A-Za-z0-9_]+\\(\\)" functions "${functions}")
list(TRANSFORM functions REPLACE "\\(\\)$" "")
set(runs ${functions})
if(ROWS)
    # Lines "Class function row" for every row; a function without rows gives
    # "Class function" alone.
    execute_process(COMMAND ${LAUNCHER} ${TEST} -datatags OUTPUT_VARIABLE tags RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${TEST} -datatags failed: ${result}")
    endif()
    string(REPLACE "\r" "" tags "${tags}")
    string(REPLACE "\n" ";" lines "${tags}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[A-Za-z0-9_]+ ([A-Za-z0-9_]+) (.+)$")
            list(APPEND runs "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
        endif()
    endforeach()
endif()

set(failed "")
list(LENGTH runs count)
foreach(run IN LISTS runs)
    execute_process(COMMAND ${LAUNCHER} ${TEST} "${run}" OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
    if(LAUNCHER AND NOT result EQUAL 0 AND output STREQUAL "")
        # Not a word, not even QtTest's first line: the launcher could not
        # start the program (Wine on a loaded machine, now and then). Once
        # more, and said; a program that ran and failed always says so.
        message(STATUS "${run}: the launcher ended with ${result} and no output; running it once more")
        execute_process(COMMAND ${LAUNCHER} ${TEST} "${run}" OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
    endif()
    if(NOT result EQUAL 0)
        # The end of what it wrote: the failure, or where it crashed.
        string(LENGTH "${output}" length)
        if(length GREATER 3000)
            math(EXPR from "${length} - 3000")
            string(SUBSTRING "${output}" ${from} -1 output)
        endif()
        string(APPEND failed "\n--- ${run} (${result}):\n${output}")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "run alone, these failed:${failed}")
endif()
message(STATUS "${count} runs, each alone, passed")
