# SPDX-License-Identifier: BSD-3-Clause
# What the plug-in writes to a host's standard error, byte for byte, by
# default and under logging rules that silence or select its categories.
# The host runs without --trace, so the plug-in's lines reach Qt's default
# message handler as they would in any host.
#   cmake -DHOST=qelsimhost -DSOURCE=dir -DWORK=dir -P checkmessages.cmake
cmake_minimum_required(VERSION 3.19)
set(scenarios ${SOURCE}/tests/scenarios)
set(expected_dir ${SOURCE}/tests/plugin/messages)
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# check(NAME RULES EXPECTED ARGS...): plays ARGS with QT_LOGGING_RULES=RULES
# (none when "-") and compares standard error with EXPECTED ("" for nothing).
function(check name rules expected)
    if(rules STREQUAL "-")
        set(env ${CMAKE_COMMAND} -E env --unset=QT_LOGGING_RULES)
    else()
        set(env ${CMAKE_COMMAND} -E env "QT_LOGGING_RULES=${rules}")
    endif()
    execute_process(COMMAND ${env} ${HOST} ${ARGN} WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE errors)
    set(wanted "")
    if(NOT expected STREQUAL "")
        file(READ ${expected_dir}/${expected} wanted)
    endif()
    if(NOT code EQUAL 0)
        set(failures "${failures}${name}: exit code ${code}\n${errors}\n" PARENT_SCOPE)
    elseif(NOT errors STREQUAL wanted)
        file(WRITE ${WORK}/${name}.stderr "${errors}")
        set(failures "${failures}${name}: standard error differs from '${expected}' (kept in ${WORK}/${name}.stderr):\n${errors}\n"
            PARENT_SCOPE)
    endif()
endfunction()

set(typical --setup ${scenarios}/setup-list.json ${scenarios}/simsetup_typical.json)
set(bad ${scenarios}/bad_parameters.json)
check(typical_default - simsetup_typical.stderr ${typical})
check(typical_all_off "qelsimdlgs33.*=false" "" ${typical})
check(typical_trace_off "qelsimdlgs33.trace.debug=false" "" ${typical})
# Rules for other categories leave the plug-in's lines alone.
check(typical_others_off "qt.*=false" simsetup_typical.stderr ${typical})
check(bad_default - bad_parameters.stderr ${bad})
check(bad_all_off "qelsimdlgs33*=false" "" ${bad})
check(bad_list_only "qelsimdlgs33.trace.debug=false" bad_parameters_list.stderr ${bad})
check(bad_trace_only "qelsimdlgs33.list.warning=false" bad_parameters_trace.stderr ${bad})

if(NOT failures STREQUAL "")
    message("${failures}")
    message(FATAL_ERROR "the plug-in's messages differ")
endif()
