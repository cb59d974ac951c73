# SPDX-License-Identifier: BSD-3-Clause
# objdump_lines(OUTPUT FILE): the lines of `${OBJDUMP} -p FILE`, its headers
# and tables (an ELF file's NEEDED entries, a DLL's import table), one list
# element each. For the check scripts run with cmake -P.
function(objdump_lines output file)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -p ${file} failed: ${err}")
    endif()
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${output} "${lines}" PARENT_SCOPE)
endfunction()
