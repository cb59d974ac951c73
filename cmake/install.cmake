# SPDX-License-Identifier: BSD-3-Clause
# Where things are installed, and the package files that let a host's build
# find them. Every folder is relative to the prefix and decided by
# GNUInstallDirs, so `cmake --install build --prefix DIR` may move the tree.
#
#   bin/qelsimhost                                   component host
#   lib/<multiarch>/qelsimdlgs33/libqelsimdlgs33.so  component plugin
#   lib/<multiarch>/qelsimdlgs33/libryx_qt433.so     component host (stand-in runtime)
#   share/qelsimdlgs33/translations/*.qm             component plugin
#   lib/<multiarch>/cmake/qelsimdlgs33/, lib/<multiarch>/pkgconfig/qelsimdlgs33.pc
#                                                    component plugin
#   share/qelsimdlgs33/examples/                     component examples
#   share/man/man1/qelsimhost.1                      component host
set(QELSIM_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/qelsimdlgs33)
set(QELSIM_INSTALL_TRANSLATIONSDIR ${CMAKE_INSTALL_DATADIR}/qelsimdlgs33/translations)
set(QELSIM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelsimdlgs33)

# The relative path from the installed folder DIR (a GNUInstallDirs name such
# as BINDIR, or a path below the prefix) to the private plug-in folder.
function(qel_path_to_plugindir out dir)
    if(DEFINED CMAKE_INSTALL_FULL_${dir})
        set(from ${CMAKE_INSTALL_FULL_${dir}})
    else()
        set(from ${CMAKE_INSTALL_PREFIX}/${dir})
    endif()
    file(RELATIVE_PATH path ${from} ${CMAKE_INSTALL_PREFIX}/${QELSIM_INSTALL_PLUGINDIR})
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# qel_install_runpath(TARGET DIR): the installed TARGET, in the folder DIR,
# finds the stand-in runtime through a RUNPATH relative to itself; a
# -DCMAKE_INSTALL_RPATH of the user's follows it.
function(qel_install_runpath target dir)
    qel_path_to_plugindir(path ${dir})
    if(path STREQUAL "")
        set(origin "$ORIGIN")
    else()
        set(origin "$ORIGIN/${path}")
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${origin}")
    if(CMAKE_INSTALL_RPATH)
        set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH ${CMAKE_INSTALL_RPATH})
    endif()
endfunction()

# The CMake package configuration (find_package(qelsimdlgs33)) and the
# pkg-config file; called once, at the end of the top-level CMakeLists.txt.
function(qel_install_package)
    include(CMakePackageConfigHelpers)
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qelsimdlgs33Config.cmake.in
        ${PROJECT_BINARY_DIR}/qelsimdlgs33Config.cmake
        INSTALL_DESTINATION ${QELSIM_INSTALL_CMAKEDIR}
        PATH_VARS QELSIM_INSTALL_PLUGINDIR QELSIM_INSTALL_TRANSLATIONSDIR)
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/qelsimdlgs33ConfigVersion.cmake
        COMPATIBILITY SameMajorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/qelsimdlgs33Config.cmake ${PROJECT_BINARY_DIR}/qelsimdlgs33ConfigVersion.cmake
        DESTINATION ${QELSIM_INSTALL_CMAKEDIR} COMPONENT plugin)
    install(EXPORT qelsimdlgs33PluginTargets NAMESPACE qelsimdlgs33:: DESTINATION ${QELSIM_INSTALL_CMAKEDIR}
        COMPONENT plugin)
    install(EXPORT qelsimdlgs33HostTargets NAMESPACE qelsimdlgs33:: DESTINATION ${QELSIM_INSTALL_CMAKEDIR}
        COMPONENT host)

    # The prefix is written when installing, so that --prefix holds.
    set(pc ${PROJECT_BINARY_DIR}/qelsimdlgs33.pc)
    install(CODE "
        set(QELSIM_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        set(QELSIM_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
        set(QELSIM_PC_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
        set(PROJECT_VERSION \"${PROJECT_VERSION}\")
        set(PROJECT_DESCRIPTION \"${PROJECT_DESCRIPTION}\")
        configure_file(\"${PROJECT_SOURCE_DIR}/cmake/qelsimdlgs33.pc.in\" \"${pc}\" @ONLY)
        " COMPONENT plugin)
    install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT plugin)
endfunction()
