# SPDX-License-Identifier: BSD-3-Clause
# For a Windows host integrator: the plug-in and dev components (the DLL, its
# translations, the CMake package and pkg-config files) as one zip, in the
# installed layout, so that find_package(qelsimdlgs33) works from where it is
# unpacked. The host ships Qt and MinGW's C++ runtime DLLs itself.
#   cmake --build build-windows --target qelsimdlgs33_zip
set(QELSIM_WINDOWS_ZIP_NAME qelsimdlgs33-${PROJECT_VERSION}-windows-x86_64-mingw)
set(QELSIM_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/${QELSIM_WINDOWS_ZIP_NAME}.zip)
set(stage ${PROJECT_BINARY_DIR}/zip-stage)
add_custom_target(qelsimdlgs33_zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --component plugin
        --prefix ${stage}/${QELSIM_WINDOWS_ZIP_NAME}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --component dev
        --prefix ${stage}/${QELSIM_WINDOWS_ZIP_NAME}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
        ${CMAKE_COMMAND} -E tar cf ${QELSIM_WINDOWS_ZIP} --format=zip ${QELSIM_WINDOWS_ZIP_NAME}
    BYPRODUCTS ${QELSIM_WINDOWS_ZIP}
    COMMENT "Packing ${QELSIM_WINDOWS_ZIP_NAME}.zip"
    VERBATIM)
add_dependencies(qelsimdlgs33_zip qelsimdlgs33 qelsimdlgs33_translations)
