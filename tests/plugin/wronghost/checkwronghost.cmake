# SPDX-License-Identifier: BSD-3-Clause
# A host on the wrong Qt or without a QApplication is refused, not crashed:
# a small host of its own (host/), built on the plug-in's Qt major and on the
# other one, loads the plug-in with no application object, a QCoreApplication,
# a QGuiApplication and a QApplication. A refused host keeps running, reads one
# line on standard error, gets no announcement, and registering the commands
# alone fails too; the host on the right Qt with a QApplication is served.
#   cmake -DPLUGIN=file -DQT_MAJOR=6 -DRYX_LIBRARY=file -DRYX_INCLUDE_DIR=dir
#         -DSOURCE=dir -DWORK=dir -DGENERATOR=Ninja [-DHOST_FLAGS=flags] -P checkwronghost.cmake
cmake_minimum_required(VERSION 3.19)
if(QT_MAJOR EQUAL 6)
    set(other 5)
else()
    set(other 6)
endif()
set(failures "")
set(skipped "")
set(prefix "qelsimdlgs33: commands not registered: ")

# A runtime folder of the hosts' own, so Qt has nothing to say about it.
set(runtime ${WORK}/runtime)
file(MAKE_DIRECTORY ${runtime})
file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Instrumented, the small hosts do not look for leaks: Qt 5's offscreen
# platform leaves its screen behind at exit, and the plug-in's own leaks are
# the long runs' business.
set(sanitizer_env "")
if(HOST_FLAGS)
    set(sanitizer_env "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1")
endif()

foreach(major ${QT_MAJOR} ${other})
    set(build ${WORK}/qt${major})
    file(REMOVE_RECURSE ${build})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/host -B ${build} -G ${GENERATOR}
            -DHOST_QT_MAJOR=${major} -DRYX_LIBRARY=${RYX_LIBRARY} -DRYX_INCLUDE_DIR=${RYX_INCLUDE_DIR}
            "-DHOST_FLAGS=${HOST_FLAGS}"
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0 AND major EQUAL other)
        set(skipped "Qt ${major} for building a host is not installed")
        break()
    endif()
    if(code EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE code OUTPUT_VARIABLE out
            ERROR_VARIABLE err)
    endif()
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "building the Qt ${major} host failed:\n${out}${err}")
    endif()

    foreach(mode none core gui widgets)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime} ${sanitizer_env} ${build}/wronghost ${mode} ${PLUGIN}
            RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(case "Qt ${major} host, ${mode}")
        if(major EQUAL QT_MAJOR AND mode STREQUAL "widgets")
            set(want_out "version=100 announced=2 registered=1 running\n")
            set(want_err "")
        else()
            set(want_out "version=100 announced=0 registered=0 running\n")
            if(NOT major EQUAL QT_MAJOR)
                set(why "the host runs Qt ${major}\\.[0-9]+\\.[0-9]+, and this plug-in is built for Qt ${QT_MAJOR} \\(each Qt has its own build of the plug-in, in the folder qelsimdlgs33-qt${major}\\)")
            elseif(mode STREQUAL "none")
                set(why "the host has no QApplication; it must make one before it calls RegisterLibraryContents")
            elseif(mode STREQUAL "core")
                set(why "the host's application is a QCoreApplication, and the dialogs need a QApplication")
            else()
                set(why "the host's application is a QGuiApplication, and the dialogs need a QApplication")
            endif()
            set(want_err "^${prefix}${why}\n$")
        endif()
        if(NOT code EQUAL 0 OR NOT out STREQUAL want_out)
            string(APPEND failures "${case}: exit ${code}, printed '${out}', expected '${want_out}'\n${err}\n")
        elseif(want_err STREQUAL "" AND NOT err STREQUAL "")
            string(APPEND failures "${case}: standard error should be empty:\n${err}\n")
        elseif(NOT want_err STREQUAL "" AND NOT err MATCHES "${want_err}")
            string(APPEND failures "${case}: standard error is not the one line '${prefix}${why}':\n${err}\n")
        endif()
    endforeach()
endforeach()

if(NOT failures STREQUAL "")
    message("${failures}")
    message(FATAL_ERROR "a host was not refused as it should be")
endif()
if(NOT skipped STREQUAL "")
    message("wrong_host: the other Qt's host skipped: ${skipped}")
endif()
