# SPDX-License-Identifier: BSD-3-Clause
# Installs the build into a fresh folder under a prefix other than the one it
# was configured with, and checks the layout a packager and a host rely on:
#   cmake -DBUILD=dir -DWORK=dir -DSOURCE=dir -DLIBDIR=lib/... -DBINDIR=bin -DDATADIR=share
#         -DPLUGIN=libqelsimdlgs33.so -P checkinstall.cmake
cmake_minimum_required(VERSION 3.19)
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
set(failures "")
macro(fail text)
    string(APPEND failures "${text}\n")
endmacro()
macro(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        string(REPLACE ";" " " shown "${ARGN}")
        message(FATAL_ERROR "${shown}: exit ${code}\n${out}${err}")
    endif()
endmacro()

# Components one by one: each brings only its own files.
foreach(component plugin host examples)
    run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/${component} --component ${component})
    file(GLOB_RECURSE files RELATIVE ${WORK}/${component} ${WORK}/${component}/*)
    set(components_${component} "${files}")
endforeach()
set(plugindir ${LIBDIR}/qelsimdlgs33)
foreach(pair "plugin:${plugindir}/${PLUGIN}" "host:${BINDIR}/qelsimhost" "host:${plugindir}/libryx_qt433.so"
             "examples:${DATADIR}/qelsimdlgs33/examples/setup.json"
             "plugin:${LIBDIR}/pkgconfig/qelsimdlgs33.pc" "plugin:${LIBDIR}/cmake/qelsimdlgs33/qelsimdlgs33Config.cmake")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 component)
    list(GET pair 1 file)
    if(NOT file IN_LIST components_${component})
        fail("component ${component} lacks ${file}: ${components_${component}}")
    endif()
endforeach()
if("${BINDIR}/qelsimhost" IN_LIST components_plugin)
    fail("component plugin holds the host")
endif()

# Everything at once.
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
file(GLOB public ${prefix}/${LIBDIR}/*.so*)
if(public)
    fail("libraries in the public library folder: ${public}")
endif()
foreach(file ${BINDIR}/qelsimhost ${plugindir}/${PLUGIN})
    execute_process(COMMAND readelf -d ${prefix}/${file} OUTPUT_VARIABLE dynamic)
    string(REGEX MATCH "RUNPATH\\)[^[]*\\[([^]]*)\\]" match "${dynamic}")
    if(NOT CMAKE_MATCH_1 MATCHES "^\\$ORIGIN")
        fail("${file}: RUNPATH '${CMAKE_MATCH_1}' is not relative to the file")
    endif()
endforeach()

# The installed host loads the installed plug-in and runtime by itself.
execute_process(COMMAND ${prefix}/${BINDIR}/qelsimhost --trace ${SOURCE}/examples/host-list.json
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT out MATCHES "\"call\",\"function\":\"ZedazoDeSetup_requestHostData\"")
    fail("the installed host did not play host-list.json (exit ${code}):\n${out}${err}")
endif()

# pkg-config names the plug-in folder under the prefix given at install time.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
    execute_process(COMMAND ${PKG_CONFIG} --variable=plugindir qelsimdlgs33 OUTPUT_VARIABLE dir
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT dir STREQUAL "${prefix}/${plugindir}")
        fail("pkg-config plugindir is '${dir}', not ${prefix}/${plugindir}")
    endif()
endif()

# A host's build finds the plug-in and the host through find_package.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install/consumer -B ${WORK}/consumer -DCMAKE_PREFIX_PATH=${prefix})
foreach(line "QELSIM_PLUGIN=${prefix}/${plugindir}/${PLUGIN}" "QELSIM_PLUGIN_DIR=${prefix}/${plugindir}"
             "QELSIM_HOST=${prefix}/${BINDIR}/qelsimhost" "QELSIM_PLUGIN_TYPE=MODULE_LIBRARY"
             "QELSIM_TRANSLATIONS_DIR=${prefix}/${DATADIR}/qelsimdlgs33/translations")
    string(FIND "${out}" "${line}\n" at)
    if(at EQUAL -1)
        fail("find_package does not give ${line}:\n${out}")
    endif()
endforeach()

if(NOT failures STREQUAL "")
    message("${failures}")
    message(FATAL_ERROR "install layout check failed")
endif()
