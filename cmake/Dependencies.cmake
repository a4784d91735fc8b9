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
