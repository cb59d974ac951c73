# SPDX-License-Identifier: BSD-3-Clause
# Installs the build into a fresh folder under a prefix other than the one it
# was configured with, and checks the layout a packager and a host rely on:
#   cmake -DBUILD=dir -DWORK=dir -DSOURCE=dir -DQT_MAJOR=6 -DHOST=qelsimhost
#         -DBINDIR=bin -DPLUGINDIR=... -DHOSTLIBDIR=... -DTRANSLATIONSDIR=...
#         -DCMAKEDIR=... -DHOSTCMAKEDIR=... -DPKGCONFIGDIR=... -DEXAMPLESDIR=... -DPLUGIN=libqelsimdlgs33.so
#         [-DOTHER_BUILD=dir] [-DGENERATOR=Ninja] [-DHOST_FLAGS=flags] -P checkinstall.cmake
# With OTHER_BUILD, a build of the same tree for the other Qt major: both are
# installed under one prefix, side by side, and each must still work.
cmake_minimum_required(VERSION 3.19)
set(prefix ${WORK}/prefix)
if(NOT GENERATOR)
    set(GENERATOR Ninja)
endif()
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
# The files an install of BUILD (with COMPONENT, or everything) puts below DIR.
function(installed result build dir component)
    set(args "")
    if(component)
        set(args --component ${component})
    endif()
    run(${CMAKE_COMMAND} --install ${build} --prefix ${dir} ${args})
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
    set(${result} "${files}" PARENT_SCOPE)
endfunction()

# Components one by one: each brings only its own files, and the plug-in's
# component no script runtime.
set(pc ${PKGCONFIGDIR}/qelsimdlgs33-qt${QT_MAJOR}.pc)
foreach(component plugin dev host examples)
    installed(components_${component} ${BUILD} ${WORK}/${component} ${component})
endforeach()
foreach(pair "plugin:${PLUGINDIR}/${PLUGIN}" "plugin:${TRANSLATIONSDIR}/qelsimdlgs33_de.qm"
             "host:${BINDIR}/${HOST}" "host:${HOSTLIBDIR}/libryx_qt433.so" "host:${HOSTCMAKEDIR}/qelsimdlgs33HostTargets.cmake"
             "examples:${EXAMPLESDIR}/setup.json"
             "dev:${pc}" "dev:${CMAKEDIR}/qelsimdlgs33Config.cmake" "dev:${CMAKEDIR}/qelsimdlgs33PluginTargets.cmake")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 component)
    list(GET pair 1 file)
    if(NOT file IN_LIST components_${component})
        fail("component ${component} lacks ${file}: ${components_${component}}")
    endif()
endforeach()
# The example host needs the runtime's headers of the source tree, the
# local cluster's scenarios its scripts/cluster: they are not among the
# host's examples. Each scenario installed plays with the installed host.
if(components_examples MATCHES "minimalhost|local-hosts|local-queues|nodes-cluster")
    fail("the examples component holds what needs the source tree: ${components_examples}")
endif()
# No file of the host's component is in the dev component's CMake folder,
# which another package owns.
foreach(file ${components_host})
    if(file MATCHES "^${CMAKEDIR}/")
        fail("component host puts ${file} into the dev component's folder")
    endif()
endforeach()
foreach(file ${components_plugin})
    if(NOT file MATCHES "^(${PLUGINDIR}/${PLUGIN}|${TRANSLATIONSDIR}/qelsimdlgs33_[a-z]+\\.qm)$")
        fail("component plugin holds ${file}, more than the plug-in and its translations")
    endif()
endforeach()

# Everything at once.
installed(all ${BUILD} ${prefix} "")
foreach(file ${all})
    if(file MATCHES "\\.so" AND NOT file MATCHES "^(${PLUGINDIR}/${PLUGIN}|${HOSTLIBDIR}/libryx_qt433\\.so)$")
        fail("a library where none belongs: ${file}")
    endif()
endforeach()
# The plug-in takes the runtime its host has loaded, and never brings one in.
execute_process(COMMAND readelf -d ${prefix}/${PLUGINDIR}/${PLUGIN} OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "R(UN)?PATH")
    fail("the plug-in has a RUNPATH, through which a host could load a second runtime:\n${dynamic}")
endif()
execute_process(COMMAND readelf -d ${prefix}/${BINDIR}/${HOST} OUTPUT_VARIABLE dynamic)
string(REGEX MATCH "RUNPATH\\)[^[]*\\[([^]]*)\\]" match "${dynamic}")
if(NOT CMAKE_MATCH_1 MATCHES "^\\$ORIGIN/")
    fail("${HOST}: RUNPATH '${CMAKE_MATCH_1}' is not relative to the file")
endif()

# The installed host loads the installed plug-in and runtime by itself.
function(check_host dir host)
    execute_process(COMMAND ${dir}/${BINDIR}/${host} --trace ${SOURCE}/examples/host-list.json
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0 OR NOT out MATCHES "\"call\",\"function\":\"ZedazoDeSetup_requestHostData\"")
        fail("the installed ${host} did not play host-list.json (exit ${code}):\n${out}${err}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()
check_host(${prefix} ${HOST})

# The integrator's example host (examples/minimalhost), built against the
# installed plug-in and the installed stand-in runtime, opens the advanced
# dialog, presses OK, and sees its settings come back.
function(check_example_host dir)
    set(work ${WORK}/minimalhost)
    set(flags "")
    if(HOST_FLAGS)
        set(flags "-DHOST_FLAGS=${HOST_FLAGS}")
    endif()
    run(${CMAKE_COMMAND} -S ${SOURCE}/examples/minimalhost -B ${work} -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${dir} -DHOST_QT_MAJOR=${QT_MAJOR} ${flags}
        "-DRYX_INCLUDE_DIRS=${SOURCE}/standin/ryx/include\;${SOURCE}/standin/ryx/host"
        -DRYX_LIBRARY=${dir}/${HOSTLIBDIR}/libryx_qt433.so)
    run(${CMAKE_COMMAND} --build ${work})
    execute_process(COMMAND ${work}/minimalhost --accept RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    foreach(line "plug-in version 100" "language RYX" "dialog \"QelAdvancedSimSetup\" open, pressing OK"
                 "saved [3, [3], " "[\"tran_sweep\", 2, \"23:30\", " "dialog returned 1")
        string(FIND "${out}" "${line}" at)
        if(at EQUAL -1)
            fail("the example host (exit ${code}) did not print ${line}:\n${out}${err}")
            set(failures "${failures}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()
check_example_host(${prefix})

# pkg-config and find_package name the plug-in, its folders and its Qt under
# the prefix given at install time.
find_program(PKG_CONFIG pkg-config)
function(check_pkgconfig dir name major plugindir)
    if(NOT PKG_CONFIG)
        return()
    endif()
    set(ENV{PKG_CONFIG_PATH} ${dir}/${PKGCONFIGDIR})
    foreach(pair "plugindir=${dir}/${plugindir}" "qt_major=${major}")
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 variable)
        list(GET pair 1 wanted)
        execute_process(COMMAND ${PKG_CONFIG} --variable=${variable} ${name} OUTPUT_VARIABLE value
            OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT value STREQUAL wanted)
            fail("pkg-config ${name}: ${variable} is '${value}', not '${wanted}'")
            set(failures "${failures}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()
# check_find_package(DIR MAJOR PLUGINDIR HOST TRANSLATIONSDIR HOW): the flavour
# for Qt MAJOR, asked for (HOW "asked"), asked for by a project that enables
# no language (HOW "asked-none"), or found through the Qt the consumer found
# first (HOW "found").
string(REGEX REPLACE "^lib/(.+)/cmake/.*" "\\1" multiarch "${CMAKEDIR}")
# A project without a language does not search lib/<multiarch> by itself.
set(no_language -DCONSUMER_LANGUAGES=NONE)
if(NOT multiarch STREQUAL CMAKEDIR)
    list(APPEND no_language -DCMAKE_LIBRARY_ARCHITECTURE=${multiarch})
endif()
if(QT_MAJOR EQUAL 6)
    set(other_major 5)
else()
    set(other_major 6)
endif()
function(check_find_package dir major plugindir host translationsdir how)
    set(work ${WORK}/consumer-${major}-${how})
    file(REMOVE_RECURSE ${work})
    if(how STREQUAL "asked")
        set(choice -Dqelsimdlgs33_QT_MAJOR=${major})
    elseif(how STREQUAL "asked-none")
        set(choice -Dqelsimdlgs33_QT_MAJOR=${major} ${no_language})
    else()
        set(choice -DCONSUMER_QT=${major})
    endif()
    run(${CMAKE_COMMAND} -S ${SOURCE}/tests/plugin/install/consumer -B ${work} -DCMAKE_PREFIX_PATH=${dir} ${choice})
    foreach(line "QELSIM_PLUGIN=${dir}/${plugindir}/${PLUGIN}" "QELSIM_PLUGIN_DIR=${dir}/${plugindir}"
                 "QELSIM_HOST=${dir}/${BINDIR}/${host}" "QELSIM_PLUGIN_TYPE=MODULE_LIBRARY"
                 "QELSIM_TRANSLATIONS_DIR=${dir}/${translationsdir}" "QELSIM_QT_MAJOR=${major}")
        string(FIND "${out}" "${line}\n" at)
        if(at EQUAL -1)
            fail("find_package for Qt ${major} (${how}) does not give ${line}:\n${out}")
            set(failures "${failures}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()
check_pkgconfig(${prefix} qelsimdlgs33-qt${QT_MAJOR} ${QT_MAJOR} ${PLUGINDIR})
if(HOST STREQUAL "qelsimhost")
    # The default flavour also answers to the plain name.
    check_pkgconfig(${prefix} qelsimdlgs33 ${QT_MAJOR} ${PLUGINDIR})
endif()
foreach(how asked asked-none)
    check_find_package(${prefix} ${QT_MAJOR} ${PLUGINDIR} ${HOST} ${TRANSLATIONSDIR} ${how})
endforeach()
# With one flavour installed, a consumer asking for the other Qt finds none,
# with or without a language.
function(check_other_flavour_refused dir major languages)
    set(work ${WORK}/consumer-refused-${major}-${languages})
    set(choice "")
    if(languages STREQUAL "NONE")
        set(choice ${no_language})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/plugin/install/consumer -B ${work}
            -DCMAKE_PREFIX_PATH=${dir} -Dqelsimdlgs33_QT_MAJOR=${major} ${choice}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(code EQUAL 0 OR NOT err MATCHES "for Qt ${QT_MAJOR}")
        fail("find_package asked for Qt ${major} (languages ${languages}) did not refuse the Qt ${QT_MAJOR} flavour (exit ${code}):\n${out}${err}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()
foreach(languages CXX NONE)
    check_other_flavour_refused(${prefix} ${other_major} ${languages})
endforeach()

# Side by side with the other Qt's build: no file of one is a file of the
# other, and under one prefix each host, pkg-config file and find_package
# flavour still finds its own plug-in.
if(OTHER_BUILD)
    installed(other ${OTHER_BUILD} ${WORK}/other "")
    set(shared "")
    foreach(file ${other})
        if(file IN_LIST all)
            list(APPEND shared ${file})
        endif()
    endforeach()
    if(shared)
        fail("the builds for both Qts install the same files: ${shared}")
    endif()
    installed(both ${OTHER_BUILD} ${prefix} "")
    set(other_plugindir "")
    set(other_host "")
    foreach(file ${other})
        if(file MATCHES "^(.*)/${PLUGIN}$")
            set(other_plugindir ${CMAKE_MATCH_1})
        elseif(file MATCHES "^${BINDIR}/([^/]+)$")
            set(other_host ${CMAKE_MATCH_1})
        elseif(file MATCHES "^(.*)/qelsimdlgs33_de\\.qm$")
            set(other_translationsdir ${CMAKE_MATCH_1})
        endif()
    endforeach()
    check_host(${prefix} ${HOST})
    check_host(${prefix} ${other_host})
    check_pkgconfig(${prefix} qelsimdlgs33-qt${QT_MAJOR} ${QT_MAJOR} ${PLUGINDIR})
    check_pkgconfig(${prefix} qelsimdlgs33-qt${other_major} ${other_major} ${other_plugindir})
    foreach(how asked asked-none found)
        check_find_package(${prefix} ${QT_MAJOR} ${PLUGINDIR} ${HOST} ${TRANSLATIONSDIR} ${how})
        check_find_package(${prefix} ${other_major} ${other_plugindir} ${other_host} ${other_translationsdir} ${how})
    endforeach()
    message(STATUS "side by side: Qt ${QT_MAJOR} in ${PLUGINDIR}, Qt ${other_major} in ${other_plugindir}")
endif()

if(NOT failures STREQUAL "")
    message("${failures}")
    message(FATAL_ERROR "install layout check failed")
endif()
