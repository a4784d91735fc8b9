# SPDX-License-Identifier: MIT
# Libraries found on the build machine (Debian packages) or, for the Windows
# cross build, built from Debian's source packages by cmake/mingw-deps.cmake.
if(CMAKE_CROSSCOMPILING AND WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/mingw-deps.cmake OPTIONAL)
endif()
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
endif()
# GIF, TIFF and WebP for the base library's codecs (not in the Windows build).
if(WIN32)
  set(ZEL_EXTRA_FORMATS OFF)
else()
  set(ZEL_EXTRA_FORMATS ON)
  pkg_check_modules(GIF REQUIRED IMPORTED_TARGET libgif)
  pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
  pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
endif()
