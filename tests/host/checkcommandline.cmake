# SPDX-License-Identifier: BSD-3-Clause
# The host's command line as a person meets it: --help-all prints Qt's help
# with Qt's own options and ends, writing nothing; the built-in tour (no
# display, no scenario) writes its screenshots and transcript into the folder
# --output names, else into a new folder of the temporary folder that it
# names at the end, and never into the folder it was started in.
#   cmake -DHOST=qelsimhost -DWORK=dir -P checkcommandline.cmake
cmake_minimum_required(VERSION 3.19)
file(REMOVE_RECURSE ${WORK})
set(start ${WORK}/start)
set(tmp ${WORK}/tmp)
file(MAKE_DIRECTORY ${start} ${tmp})
set(failures "")
macro(fail text)
    string(APPEND failures "${text}\n")
endmacro()
# Runs the host in the start folder without a display, TMPDIR in WORK.
macro(host)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=QT_QPA_PLATFORM TMPDIR=${tmp} ${HOST} ${ARGN}
        WORKING_DIRECTORY ${start} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE ";" " " shown "${ARGN}")
endmacro()
macro(expect_start_folder_empty)
    file(GLOB left RELATIVE ${start} ${start}/*)
    if(left)
        fail("qelsimhost ${shown}: wrote into the folder it was started in: ${left}")
    endif()
endmacro()
# The tour's folder holds its six screenshots and a transcript that begins
# with the plug-in loaded and ends with the advanced dialog's answer.
function(expect_tour_folder folder)
    file(GLOB pictures RELATIVE ${folder} ${folder}/*.png)
    list(LENGTH pictures count)
    if(NOT count EQUAL 6)
        fail("the tour's folder ${folder} holds ${count} screenshots, not 6: ${pictures}")
    endif()
    if(NOT EXISTS ${folder}/transcript.jsonl)
        fail("the tour's folder ${folder} holds no transcript.jsonl")
        return()
    endif()
    file(STRINGS ${folder}/transcript.jsonl lines)
    list(GET lines 0 first)
    list(GET lines -1 last)
    if(NOT first MATCHES "^{\"event\": *\"loaded\"" OR NOT last MATCHES "zedazo_deAdvancedSetup_call_dialog")
        fail("the tour's transcript is not the whole tour: first ${first}, last ${last}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Help: --help-all is Qt's help with Qt's own options, --help without them.
foreach(option --help-all --help)
    host(${option})
    if(NOT code EQUAL 0 OR NOT out MATCHES "Usage: .*--output <DIR>")
        fail("qelsimhost ${option}: exit ${code}, not the help:\n${out}${err}")
    endif()
    if(option STREQUAL "--help-all" AND NOT out MATCHES "-platform <")
        fail("qelsimhost --help-all lacks Qt's own options:\n${out}")
    elseif(option STREQUAL "--help" AND out MATCHES "-platform <")
        fail("qelsimhost --help shows Qt's own options:\n${out}")
    endif()
    if(out MATCHES "\"event\"" OR err MATCHES "tour")
        fail("qelsimhost ${option} played something:\n${out}${err}")
    endif()
    file(GLOB made ${tmp}/qelsimhost-*)
    if(made)
        fail("qelsimhost ${option} made ${made}")
    endif()
    expect_start_folder_empty()
endforeach()

# The tour without --output: a new private folder, named on standard error.
host()
if(NOT code EQUAL 0 OR NOT err MATCHES "the screenshots and the transcript are in ([^\n]+)")
    fail("the tour: exit ${code}, no folder named:\n${err}")
else()
    set(folder ${CMAKE_MATCH_1})
    if(NOT folder MATCHES "^${tmp}/qelsimhost-tour-")
        fail("the tour's folder ${folder} is not a new one in TMPDIR ${tmp}")
    endif()
    if(NOT out STREQUAL "")
        fail("the tour wrote its transcript to standard output too:\n${out}")
    endif()
    expect_tour_folder(${folder})
    if(NOT WIN32)
        execute_process(COMMAND stat -c %a ${folder} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT mode STREQUAL "700")
            fail("the tour's folder ${folder} is open to others: mode ${mode}")
        endif()
    endif()
endif()
expect_start_folder_empty()

# With --output: the folder named, made with its parents; relative to the
# folder the host was started in.
host(--output named/tour)
if(NOT code EQUAL 0 OR NOT err MATCHES "are in ${start}/named/tour\n")
    fail("the tour with --output: exit ${code}:\n${err}")
endif()
expect_tour_folder(${start}/named/tour)
file(REMOVE_RECURSE ${start}/named)
expect_start_folder_empty()

# A folder that cannot be made is bad input, before anything plays.
file(TOUCH ${start}/a-file)
host(--output a-file/tour)
if(NOT code EQUAL 2 OR NOT err MATCHES "a-file/tour: cannot make the folder")
    fail("--output under a file: exit ${code}:\n${err}")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
