# SPDX-License-Identifier: MIT
# Libraries of the Windows cross build (included by cmake/Dependencies.cmake
# when cross-compiling for Windows, before find_package(PNG) and
# find_package(JPEG)).
#
# zlib, libpng and libjpeg-turbo are built for the mingw target from Debian's
# source packages of the versions installed on the build machine, as static
# libraries, so zelbase.dll and zel.dll carry them and need no third-party DLL.
# The sources are fetched with `apt-get source` through a private apt state in
# the build tree (the machine's apt configuration is left alone). Everything
# happens once, at configure time, into <build>/mingw-deps; a stamp file with
# the package versions makes later configures skip it. Building at configure
# time (rather than with ExternalProject) lets find_package() see real files
# and costs about ten seconds.
#
# GoogleTest is built for the target from Debian's libgtest-dev source tree.
#
# Results for other parts of the build:
#   ZEL_MINGW_DEPS_PREFIX          headers and static libraries for the target
#   ZEL_LIBJPEG_TURBO_SOURCE_DIR   the unpacked libjpeg-turbo source tree
#                                  (transupp.c and its private headers)
#   ZEL_LIBJPEG_TURBO_BUILD_DIR    its build tree for the target (jconfig.h,
#                                  jconfigint.h)
#   zel_debian_source(<var> <package> [<version>])  fetch and unpack any other
#                                  source package the same way

set(ZEL_MINGW_DEPS_DIR ${CMAKE_BINARY_DIR}/mingw-deps)
set(ZEL_MINGW_DEPS_PREFIX ${ZEL_MINGW_DEPS_DIR}/prefix)
set(_zel_toolchain ${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Every program, DLL and test executable goes to one directory, so the test
# executables find zelbase.dll and zel.dll beside them under Wine.
if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

# DLLs carry their plain names (zel.dll, zelbase.dll); the import libraries
# keep mingw's names (libzel.dll.a, linked with -lzel).
set(CMAKE_SHARED_LIBRARY_PREFIX "")

# --- Debian source packages through a private apt state ----------------------
# The deb-src entries are the machine's own Debian entries with the type
# changed; the package lists go to <build>/mingw-deps/apt.
function(_zel_apt_prepare)
  set(apt ${ZEL_MINGW_DEPS_DIR}/apt)
  if(EXISTS ${apt}/updated)
    return()
  endif()
  file(MAKE_DIRECTORY ${apt}/parts ${apt}/lists/partial ${apt}/cache/archives/partial)
  set(entries "")
  file(GLOB sources_files /etc/apt/sources.list.d/*.sources)
  foreach(f IN LISTS sources_files)
    file(READ ${f} text)
    string(REGEX REPLACE "(^|\n)Types:[^\n]*" "\\1Types: deb-src" text "${text}")
    string(APPEND entries "${text}\n\n")
  endforeach()
  if(entries STREQUAL "")
    # One-line style configuration (/etc/apt/sources.list).
    set(list_text "")
    foreach(f /etc/apt/sources.list)
      if(EXISTS ${f})
        file(STRINGS ${f} lines REGEX "^deb ")
        foreach(line IN LISTS lines)
          string(REGEX REPLACE "^deb " "deb-src " line "${line}")
          string(APPEND list_text "${line}\n")
        endforeach()
      endif()
    endforeach()
    file(WRITE ${apt}/parts/debian-src.list "${list_text}")
  else()
    file(WRITE ${apt}/parts/debian-src.sources "${entries}")
  endif()
  message(STATUS "mingw-deps: updating the source package lists")
  execute_process(COMMAND apt-get ${ZEL_APT_OPTIONS} -qq update
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-deps: apt-get update of the source lists failed:\n${out}")
  endif()
  file(TOUCH ${apt}/updated)
endfunction()

set(ZEL_APT_OPTIONS
  -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts=${ZEL_MINGW_DEPS_DIR}/apt/parts
  -o Dir::State::Lists=${ZEL_MINGW_DEPS_DIR}/apt/lists
  -o Dir::Cache=${ZEL_MINGW_DEPS_DIR}/apt/cache
  -o APT::Sandbox::User=root)

# zel_debian_source(<var> <package> [<version>]): unpacks the source package
# into <build>/mingw-deps/src/<package> and stores that directory in <var>.
# The exact version is taken when the archive still serves it; otherwise (a
# point release replaced it) the newest version the archive serves.
function(zel_debian_source var package)
  set(version "${ARGN}")
  set(dest ${ZEL_MINGW_DEPS_DIR}/src/${package})
  if(EXISTS ${dest}/.zel-unpacked)
    set(${var} ${dest} PARENT_SCOPE)
    return()
  endif()
  set(work ${ZEL_MINGW_DEPS_DIR}/download/${package})
  file(REMOVE_RECURSE ${work} ${dest})
  file(MAKE_DIRECTORY ${work} ${ZEL_MINGW_DEPS_DIR}/src)
  set(fetched "")
  # A second round with fresh package lists, for lists kept from an earlier
  # configure that name versions the archive no longer serves.
  foreach(round first fresh)
    if(round STREQUAL "fresh")
      file(REMOVE ${ZEL_MINGW_DEPS_DIR}/apt/updated)
    endif()
    _zel_apt_prepare()
    execute_process(COMMAND apt-cache ${ZEL_APT_OPTIONS} showsrc ${package}
      OUTPUT_VARIABLE showsrc ERROR_QUIET)
    string(REGEX MATCHALL "\nVersion: [^\n]+" offered "\n${showsrc}")
    list(TRANSFORM offered REPLACE "\nVersion: " "")
    # Newest first.
    list(SORT offered COMPARE NATURAL ORDER DESCENDING)
    set(candidates ${version} ${offered})
    list(REMOVE_DUPLICATES candidates)
    foreach(candidate IN LISTS candidates)
      message(STATUS "mingw-deps: fetching source package ${package}=${candidate}")
      execute_process(COMMAND apt-get ${ZEL_APT_OPTIONS} -qq source --download-only ${package}=${candidate}
        WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(rc EQUAL 0)
        set(fetched ${candidate})
        break()
      endif()
      file(GLOB partial ${work}/*)
      if(partial)
        file(REMOVE ${partial})
      endif()
    endforeach()
    if(NOT fetched STREQUAL "")
      break()
    endif()
  endforeach()
  if(fetched STREQUAL "")
    message(FATAL_ERROR "mingw-deps: no version of the source package ${package} could be fetched:\n${out}")
  endif()
  file(GLOB dsc ${work}/*.dsc)
  execute_process(COMMAND dpkg-source --no-check --no-copy -x ${dsc} ${dest}
    WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-deps: dpkg-source could not unpack ${dsc}:\n${out}")
  endif()
  file(WRITE ${dest}/.zel-unpacked "${fetched}")
  set(${var} ${dest} PARENT_SCOPE)
endfunction()

# The Debian version of a source package unpacked by zel_debian_source.
function(zel_debian_source_version var package)
  file(READ ${ZEL_MINGW_DEPS_DIR}/src/${package}/.zel-unpacked v)
  set(${var} "${v}" PARENT_SCOPE)
endfunction()

# Source package and version of an installed binary package, or the package's
# own name and no version when it is not installed.
function(_zel_installed_source out_name out_version binary default_source)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package}\n\${source:Version}" ${binary}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
  if(rc EQUAL 0 AND out MATCHES "^([^\n]+)\n([^\n]+)$")
    set(${out_name} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${out_version} ${CMAKE_MATCH_2} PARENT_SCOPE)
  else()
    set(${out_name} ${default_source} PARENT_SCOPE)
    set(${out_version} "" PARENT_SCOPE)
  endif()
endfunction()

# --- building one library for the target -------------------------------------
function(_zel_build_for_target name source_dir)
  cmake_parse_arguments(B "" "" "TARGETS;OPTIONS" ${ARGN})
  set(bin ${ZEL_MINGW_DEPS_DIR}/build/${name})
  message(STATUS "mingw-deps: building ${name} for ${ZEL_MINGW_TRIPLET}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source_dir} -B ${bin}
      -G ${CMAKE_GENERATOR}
      -DCMAKE_TOOLCHAIN_FILE=${_zel_toolchain}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=${ZEL_MINGW_DEPS_PREFIX}
      -DCMAKE_POLICY_DEFAULT_CMP0077=NEW
      -Wno-dev -Wno-deprecated
      ${B_OPTIONS}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-deps: configuring ${name} failed:\n${out}")
  endif()
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin} -j ${cores} --target ${B_TARGETS}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mingw-deps: building ${name} failed:\n${out}")
  endif()
endfunction()

_zel_installed_source(_zel_zlib_pkg _zel_zlib_ver zlib1g-dev zlib)
_zel_installed_source(_zel_png_pkg _zel_png_ver libpng-dev libpng1.6)
_zel_installed_source(_zel_jpeg_pkg _zel_jpeg_ver libjpeg62-turbo-dev libjpeg-turbo)
set(_zel_deps_id "${_zel_zlib_pkg}=${_zel_zlib_ver} ${_zel_png_pkg}=${_zel_png_ver} ${_zel_jpeg_pkg}=${_zel_jpeg_ver} ${ZEL_MINGW_TRIPLET}")

zel_debian_source(ZEL_ZLIB_SOURCE_DIR ${_zel_zlib_pkg} ${_zel_zlib_ver})
zel_debian_source(ZEL_LIBPNG_SOURCE_DIR ${_zel_png_pkg} ${_zel_png_ver})
zel_debian_source(ZEL_LIBJPEG_TURBO_SOURCE_DIR ${_zel_jpeg_pkg} ${_zel_jpeg_ver})
set(ZEL_LIBJPEG_TURBO_BUILD_DIR ${ZEL_MINGW_DEPS_DIR}/build/libjpeg-turbo)

# The lossless transform module (cmake/FetchTransupp.cmake) takes transupp.c
# from the same source package: hand it the archives fetched here, so nothing
# is downloaded twice and both builds agree on the version.
zel_debian_source_version(_zel_jpeg_fetched ${_zel_jpeg_pkg})
if(NOT ZEL_LIBJPEG_TURBO_ARCHIVES)
  set(ZEL_LIBJPEG_TURBO_ARCHIVES ${ZEL_MINGW_DEPS_DIR}/download/${_zel_jpeg_pkg} CACHE PATH
    "Directory holding libjpeg-turbo's Debian source package (.dsc and tarballs)" FORCE)
endif()
if(NOT ZEL_LIBJPEG_TURBO_VERSION)
  set(ZEL_LIBJPEG_TURBO_VERSION ${_zel_jpeg_fetched} CACHE STRING
    "Debian version of the libjpeg-turbo source package" FORCE)
endif()

set(_zel_stamp ${ZEL_MINGW_DEPS_PREFIX}/.zel-deps)
set(_zel_built "")
if(EXISTS ${_zel_stamp})
  file(READ ${_zel_stamp} _zel_built)
endif()
if(NOT _zel_built STREQUAL _zel_deps_id)
  file(REMOVE_RECURSE ${ZEL_MINGW_DEPS_PREFIX} ${ZEL_MINGW_DEPS_DIR}/build)
  file(MAKE_DIRECTORY ${ZEL_MINGW_DEPS_PREFIX}/include ${ZEL_MINGW_DEPS_PREFIX}/lib)

  # zlib: only the static library (the shared one wants a resource file that
  # Debian's repacked source does not ship). Its CMake build generates zconf.h.
  _zel_build_for_target(zlib ${ZEL_ZLIB_SOURCE_DIR} TARGETS zlibstatic)
  file(COPY ${ZEL_MINGW_DEPS_DIR}/build/zlib/zconf.h ${ZEL_ZLIB_SOURCE_DIR}/zlib.h
    DESTINATION ${ZEL_MINGW_DEPS_PREFIX}/include)
  file(COPY_FILE ${ZEL_MINGW_DEPS_DIR}/build/zlib/libzlibstatic.a ${ZEL_MINGW_DEPS_PREFIX}/lib/libz.a)

  _zel_build_for_target(libpng ${ZEL_LIBPNG_SOURCE_DIR} TARGETS png_static
    OPTIONS -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
            -DZLIB_LIBRARY=${ZEL_MINGW_DEPS_PREFIX}/lib/libz.a
            -DZLIB_INCLUDE_DIR=${ZEL_MINGW_DEPS_PREFIX}/include)
  file(COPY ${ZEL_LIBPNG_SOURCE_DIR}/png.h ${ZEL_LIBPNG_SOURCE_DIR}/pngconf.h
    ${ZEL_MINGW_DEPS_DIR}/build/libpng/pnglibconf.h DESTINATION ${ZEL_MINGW_DEPS_PREFIX}/include)
  file(GLOB _zel_png_lib ${ZEL_MINGW_DEPS_DIR}/build/libpng/libpng*.a)
  list(GET _zel_png_lib 0 _zel_png_lib)
  file(COPY_FILE ${_zel_png_lib} ${ZEL_MINGW_DEPS_PREFIX}/lib/libpng.a)

  # libjpeg-turbo without its SIMD code, which would need the NASM assembler;
  # the C code paths give the same decoded bytes.
  _zel_build_for_target(libjpeg-turbo ${ZEL_LIBJPEG_TURBO_SOURCE_DIR} TARGETS jpeg-static
    OPTIONS -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)
  file(COPY ${ZEL_LIBJPEG_TURBO_SOURCE_DIR}/jpeglib.h ${ZEL_LIBJPEG_TURBO_SOURCE_DIR}/jmorecfg.h
    ${ZEL_LIBJPEG_TURBO_SOURCE_DIR}/jerror.h ${ZEL_LIBJPEG_TURBO_BUILD_DIR}/jconfig.h
    DESTINATION ${ZEL_MINGW_DEPS_PREFIX}/include)
  file(COPY_FILE ${ZEL_LIBJPEG_TURBO_BUILD_DIR}/libjpeg.a ${ZEL_MINGW_DEPS_PREFIX}/lib/libjpeg.a)

  file(WRITE ${_zel_stamp} "${_zel_deps_id}")
endif()

# What find_package(ZLIB/PNG/JPEG) then finds.
list(APPEND CMAKE_FIND_ROOT_PATH ${ZEL_MINGW_DEPS_PREFIX})
set(ZLIB_INCLUDE_DIR ${ZEL_MINGW_DEPS_PREFIX}/include CACHE PATH "zlib headers for the target" FORCE)
set(ZLIB_LIBRARY ${ZEL_MINGW_DEPS_PREFIX}/lib/libz.a CACHE FILEPATH "zlib for the target" FORCE)
set(PNG_PNG_INCLUDE_DIR ${ZEL_MINGW_DEPS_PREFIX}/include CACHE PATH "libpng headers for the target" FORCE)
set(PNG_LIBRARY ${ZEL_MINGW_DEPS_PREFIX}/lib/libpng.a CACHE FILEPATH "libpng for the target" FORCE)
set(JPEG_INCLUDE_DIR ${ZEL_MINGW_DEPS_PREFIX}/include CACHE PATH "libjpeg headers for the target" FORCE)
set(JPEG_LIBRARY ${ZEL_MINGW_DEPS_PREFIX}/lib/libjpeg.a CACHE FILEPATH "libjpeg for the target" FORCE)

# --- GoogleTest for the target -------------------------------------------------
if(ZEL_BUILD_TESTS AND NOT TARGET GTest::gtest)
  set(_zel_gtest_source /usr/src/googletest)
  if(NOT EXISTS ${_zel_gtest_source}/CMakeLists.txt)
    message(FATAL_ERROR "mingw-deps: GoogleTest sources not found in ${_zel_gtest_source} (install libgtest-dev)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${_zel_gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own build names its targets GTest::<name> as well.
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  set(GTest_FOUND TRUE)
endif()
