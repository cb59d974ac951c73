# SPDX-License-Identifier: BSD-3-Clause
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers, the
# POSIX-thread flavour (std::thread and std::mutex need it). Used for Qt for
# Windows (scripts/build-qt-windows.sh) and for the project's Windows build:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<Qt for Windows> -DQT_HOST_PATH=/usr ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QELSIM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QELSIM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QELSIM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QELSIM_MINGW_TRIPLE}-windres)

# Headers and libraries of the target come from MinGW's own root and from
# the prefixes given (Qt for Windows); programs run at build time (moc, uic,
# rcc, lrelease) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${QELSIM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
