# SPDX-License-Identifier: BSD-3-Clause
# The zip for Windows host integrators: packed by its target, it holds the
# plug-in DLL as built and its translations and no stand-in runtime, and a
# MinGW build of a host finds the plug-in through find_package where the
# zip was unpacked.
#   cmake -DBUILD=build-windows -DWORK=dir -DSOURCE=. -DZIP=x.zip -DTOOLCHAIN=file
#         -DPLUGIN=qelsimdlgs33.dll -P checkwindowszip.cmake
cmake_minimum_required(VERSION 3.19)
foreach(var BUILD WORK SOURCE ZIP TOOLCHAIN PLUGIN)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "checkwindowszip.cmake needs -D${var}=...")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " shown "${ARGN}")
        message(FATAL_ERROR "${shown} failed (${rc}):\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --build ${BUILD} --target qelsimdlgs33_zip)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)
run(${CMAKE_COMMAND} -E chdir ${WORK}/unpacked ${CMAKE_COMMAND} -E tar xf ${ZIP})
get_filename_component(name ${ZIP} NAME_WLE)
set(root ${WORK}/unpacked/${name})

file(GLOB_RECURSE files RELATIVE ${root} ${root}/*)
list(SORT files)
set(wanted
    lib/cmake/qelsimdlgs33-qt6/qelsimdlgs33Config.cmake
    lib/cmake/qelsimdlgs33-qt6/qelsimdlgs33ConfigVersion.cmake
    lib/cmake/qelsimdlgs33-qt6/qelsimdlgs33ConfigVersionNumber.cmake
    lib/qelsimdlgs33-qt6/${PLUGIN}
    share/qelsimdlgs33-qt6/translations/qelsimdlgs33_de.qm
    share/qelsimdlgs33-qt6/translations/qelsimdlgs33_en.qm)
foreach(file IN LISTS wanted)
    if(NOT file IN_LIST files)
        message(FATAL_ERROR "the zip lacks ${file}; it holds:\n${files}")
    endif()
endforeach()
foreach(file IN LISTS files)
    if(file MATCHES "ryx_qt433|qelsimhost")
        message(FATAL_ERROR "the zip holds ${file}, which the host provides itself")
    endif()
endforeach()
file(SHA256 ${root}/lib/qelsimdlgs33-qt6/${PLUGIN} packed)
file(SHA256 ${BUILD}/bin/${PLUGIN} built)
if(NOT packed STREQUAL built)
    message(FATAL_ERROR "the zip's ${PLUGIN} is not the one built")
endif()

# A host built with MinGW finds the plug-in's DLL and translations.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/plugin/install/consumer -B ${WORK}/consumer -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_PREFIX_PATH=${root} -DQELSIM_COMPONENTS=plugin)
foreach(line "QELSIM_PLUGIN=${root}/lib/qelsimdlgs33-qt6/${PLUGIN}" "QELSIM_PLUGIN_DIR=${root}/lib/qelsimdlgs33-qt6"
             "QELSIM_PLUGIN_TYPE=MODULE_LIBRARY"
             "QELSIM_TRANSLATIONS_DIR=${root}/share/qelsimdlgs33-qt6/translations")
    string(FIND "${out}" "${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "find_package does not give ${line}:\n${out}")
    endif()
endforeach()
list(LENGTH files count)
message(STATUS "${name}.zip: ${count} files, found by a MinGW consumer")
