# SPDX-License-Identifier: BSD-3-Clause
# The tests of the Windows build run under Wine (tests/wine/wine.sh): CTest
# starts each cross-built program through it, the scenarios and the runs of
# single test functions too. Qt's windows platform plug-in draws on an Xvfb
# of each run's own, and the programs find the DLLs of Qt and of MinGW's C++
# runtime on Wine's PATH. Included before tests/, whose programs take the
# emulator when they are made.
# What runs a program of the build in a test's command line, one program:
# the scenarios and runalone.cmake put it in front of the program.
set(QELSIM_TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/tests/wine/wine.sh)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QELSIM_TEST_LAUNCHER})
endif()

set(qelsim_dll_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
if(NOT EXISTS "${qelsim_dll_dirs}/Qt6Core.dll")
    message(FATAL_ERROR "no Qt6Core.dll in ${qelsim_dll_dirs}: is CMAKE_PREFIX_PATH Qt for Windows?")
endif()
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    get_filename_component(dir "${path}" DIRECTORY)
    get_filename_component(dir "${dir}" REALPATH)
    list(APPEND qelsim_dll_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES qelsim_dll_dirs)
list(JOIN qelsim_dll_dirs ":" QELSIM_WINE_DLL_DIRS)

# Qt's windows platform plug-in instead of offscreen, which does not start under Wine.
list(FILTER QELSIM_TEST_ENVIRONMENT EXCLUDE REGEX "^QT_QPA_PLATFORM=")
list(APPEND QELSIM_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=windows"
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "QELSIM_WINE_DLL_DIRS=${QELSIM_WINE_DLL_DIRS}")

# The same for a run by hand:
#   . build-windows/wine-environment.sh && tests/wine/wine.sh build-windows/bin/qelsimhost.exe ...
file(WRITE ${CMAKE_BINARY_DIR}/wine-environment.sh
    "# SPDX-License-Identifier: BSD-3-Clause\n"
    "# Written by CMake: the environment of tests/wine/wine.sh for this build.\n"
    "export WINEPREFIX='${CMAKE_BINARY_DIR}/wineprefix'\n"
    "export QELSIM_WINE_DLL_DIRS='${QELSIM_WINE_DLL_DIRS}'\n")
