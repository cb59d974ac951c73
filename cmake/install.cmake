# SPDX-License-Identifier: BSD-3-Clause
# Where things are installed, and the package files that let a host's build
# find them. A plug-in is built for one Qt major (M below), and the builds for
# Qt 5 and Qt 6 install side by side under one prefix: whatever depends on Qt
# carries the major in its name. Every folder is a cache variable, relative to
# the prefix, so a packager may move each one and `cmake --install build
# --prefix DIR` may move the tree.
#
#   lib/<multiarch>/qelsimdlgs33-qtM/libqelsimdlgs33.so  plugin     QELSIM_INSTALL_PLUGINDIR
#   share/qelsimdlgs33-qtM/translations/*.qm             plugin     QELSIM_INSTALL_TRANSLATIONSDIR
#   lib/<multiarch>/cmake/qelsimdlgs33-qtM/              dev        QELSIM_INSTALL_CMAKEDIR
#   lib/<multiarch>/cmake/HOST/                          host       QELSIM_INSTALL_HOSTCMAKEDIR
#     (qelsimdlgs33HostTargets.cmake, which the dev component's
#     configuration includes when the host is installed)
#   lib/<multiarch>/pkgconfig/qelsimdlgs33-qtM.pc        dev        QELSIM_INSTALL_PKGCONFIGDIR
#   bin/HOST                                             host       CMAKE_INSTALL_BINDIR
#   lib/<multiarch>/HOST/libryx_qt433.so                 host       QELSIM_INSTALL_HOSTLIBDIR
#   share/man/man1/HOST.1                                host       CMAKE_INSTALL_MANDIR
#   share/doc/HOST/README                                host       QELSIM_INSTALL_HOSTDOCDIR
#   share/HOST/examples/                                 examples   QELSIM_INSTALL_EXAMPLESDIR
#
# HOST is the stand-in host: qelsimhost, or qelsimhost-qtM for a build that
# is not the default flavour. The default flavour (Qt 6 unless
# QELSIM_DEFAULT_FLAVOUR says otherwise) also installs qelsimdlgs33.pc.
set(QELSIM_FLAVOUR qt${QT_VERSION_MAJOR})
if(QT_VERSION_MAJOR EQUAL 6)
    set(qelsim_default_flavour ON)
else()
    set(qelsim_default_flavour OFF)
endif()
option(QELSIM_DEFAULT_FLAVOUR "Install the names without the Qt major: bin/qelsimhost and qelsimdlgs33.pc"
    ${qelsim_default_flavour})
if(QELSIM_DEFAULT_FLAVOUR)
    set(QELSIM_HOST_NAME qelsimhost)
else()
    set(QELSIM_HOST_NAME qelsimhost-${QELSIM_FLAVOUR})
endif()

set(QELSIM_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/qelsimdlgs33-${QELSIM_FLAVOUR} CACHE PATH
    "Folder of the plug-in, below the prefix")
set(QELSIM_INSTALL_TRANSLATIONSDIR ${CMAKE_INSTALL_DATADIR}/qelsimdlgs33-${QELSIM_FLAVOUR}/translations CACHE PATH
    "Folder of the plug-in's translations, below the prefix")
set(QELSIM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelsimdlgs33-${QELSIM_FLAVOUR} CACHE PATH
    "Folder of the CMake package configuration, below the prefix")
set(QELSIM_INSTALL_HOSTCMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${QELSIM_HOST_NAME} CACHE PATH
    "Folder of the stand-in host's imported target, below the prefix")
set(QELSIM_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig CACHE PATH
    "Folder of the pkg-config files, below the prefix")
set(QELSIM_INSTALL_HOSTLIBDIR ${CMAKE_INSTALL_LIBDIR}/${QELSIM_HOST_NAME} CACHE PATH
    "Private folder of the stand-in host's script runtime, below the prefix")
set(QELSIM_INSTALL_HOSTDOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QELSIM_HOST_NAME} CACHE PATH
    "Folder of the stand-in host's README, below the prefix")
set(QELSIM_INSTALL_EXAMPLESDIR ${CMAKE_INSTALL_DATADIR}/${QELSIM_HOST_NAME}/examples CACHE PATH
    "Folder of the stand-in host's examples, below the prefix")

# The relative path from the installed folder FROM (a GNUInstallDirs name
# such as BINDIR, or a path below the prefix) to the folder TO below the prefix.
function(qel_install_relpath out from to)
    if(DEFINED CMAKE_INSTALL_FULL_${from})
        set(from ${CMAKE_INSTALL_FULL_${from}})
    else()
        set(from ${CMAKE_INSTALL_PREFIX}/${from})
    endif()
    file(RELATIVE_PATH path ${from} ${CMAKE_INSTALL_PREFIX}/${to})
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The CMake package configuration (find_package(qelsimdlgs33)) and the
# pkg-config file; called once, at the end of the top-level CMakeLists.txt.
function(qel_install_package)
    include(CMakePackageConfigHelpers)
    file(RELATIVE_PATH QELSIM_HOSTCMAKEDIR_FROM_CMAKEDIR ${CMAKE_INSTALL_PREFIX}/${QELSIM_INSTALL_CMAKEDIR}
        ${CMAKE_INSTALL_PREFIX}/${QELSIM_INSTALL_HOSTCMAKEDIR})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qelsimdlgs33Config.cmake.in
        ${PROJECT_BINARY_DIR}/qelsimdlgs33Config.cmake
        INSTALL_DESTINATION ${QELSIM_INSTALL_CMAKEDIR}
        PATH_VARS QELSIM_INSTALL_PLUGINDIR QELSIM_INSTALL_TRANSLATIONSDIR)
    # find_package(qelsimdlgs33) looks in every lib/cmake/qelsimdlgs33*/ and
    # takes the flavour that the version file accepts: the same major version,
    # and the Qt major the host asked for (cmake/qtflavour.cmake.in).
    # CMake's version file ends early, with return(), in a project that
    # enables no language (project(x NONE)): it stays a file of its own,
    # included, so that the flavour is checked in every project.
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/qelsimdlgs33ConfigVersionNumber.cmake
        COMPATIBILITY SameMajorVersion)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/qtflavour.cmake.in
        ${PROJECT_BINARY_DIR}/qelsimdlgs33ConfigVersion.cmake @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/qelsimdlgs33Config.cmake ${PROJECT_BINARY_DIR}/qelsimdlgs33ConfigVersion.cmake
        ${PROJECT_BINARY_DIR}/qelsimdlgs33ConfigVersionNumber.cmake
        DESTINATION ${QELSIM_INSTALL_CMAKEDIR} COMPONENT dev)
    install(EXPORT qelsimdlgs33PluginTargets NAMESPACE qelsimdlgs33:: DESTINATION ${QELSIM_INSTALL_CMAKEDIR}
        COMPONENT dev)
    # With the host, in a folder of its own, since it names the host's
    # program: a package of the host owns it, not the package of the dev files.
    install(EXPORT qelsimdlgs33HostTargets NAMESPACE qelsimdlgs33:: DESTINATION ${QELSIM_INSTALL_HOSTCMAKEDIR}
        COMPONENT host)

    # The prefix is written when installing, so that --prefix holds.
    set(pc ${PROJECT_BINARY_DIR}/qelsimdlgs33-${QELSIM_FLAVOUR}.pc)
    install(CODE "
        set(QELSIM_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        set(QELSIM_INSTALL_PLUGINDIR \"${QELSIM_INSTALL_PLUGINDIR}\")
        set(QELSIM_INSTALL_TRANSLATIONSDIR \"${QELSIM_INSTALL_TRANSLATIONSDIR}\")
        set(QT_VERSION_MAJOR \"${QT_VERSION_MAJOR}\")
        set(QT_VERSION \"${QT_VERSION}\")
        set(PROJECT_VERSION \"${PROJECT_VERSION}\")
        set(PROJECT_DESCRIPTION \"${PROJECT_DESCRIPTION}\")
        configure_file(\"${PROJECT_SOURCE_DIR}/cmake/qelsimdlgs33.pc.in\" \"${pc}\" @ONLY)
        " COMPONENT dev)
    install(FILES ${pc} DESTINATION ${QELSIM_INSTALL_PKGCONFIGDIR} COMPONENT dev)
    if(QELSIM_DEFAULT_FLAVOUR)
        install(FILES ${pc} DESTINATION ${QELSIM_INSTALL_PKGCONFIGDIR} RENAME qelsimdlgs33.pc COMPONENT dev)
    endif()
endfunction()
