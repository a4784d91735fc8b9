# SPDX-License-Identifier: MIT
# The Windows zip as a Windows developer gets it (run by CTest in the Windows
# build: cmake -P test-windows-zip.cmake):
#   -DBUILD=<build dir> -DCPACK=<cpack> -DCC=<mingw gcc> -DWINE_RUN=<cmake/wine-run.sh>
#   -DSOURCE=<source dir> -DVERSION=<project version>
# packs it with cpack -G ZIP, unpacks it, checks that it holds the DLLs, the
# tool, the headers, the module definition files, the MinGW and MSVC import
# libraries, the licence and the notices, then links a small C program
# against the unpacked headers with the MinGW import libraries (and once with
# the .lib files made from the .def files) and runs both under Wine, with the
# DLLs copied from the zip beside them. The program calls DeleteObject itself,
# so it links gdi32 as any Windows program that does.
cmake_minimum_required(VERSION 3.20)
set(work ${BUILD}/zip-test)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(GLOB old ${BUILD}/zel-*-win64.zip)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${CPACK} -G ZIP WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(zip ${BUILD}/zel-${VERSION}-win64.zip)
if(NOT rc EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack -G ZIP failed:\n${out}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${work})
set(top ${work}/zel-${VERSION}-win64)
set(expected bin/zel.dll bin/zelbase.dll bin/zel.exe
  include/zel/zel.h include/zel/zel_types.h include/zel/zelbase.h include/zel/zel_version.h
  lib/zel.def lib/zelbase.def lib/libzel.dll.a lib/libzelbase.dll.a lib/zel.lib lib/zelbase.lib
  share/doc/zel/LICENSE share/doc/zel/THIRD-PARTY-NOTICES)
foreach(f IN LISTS expected)
  if(NOT EXISTS ${top}/${f})
    message(FATAL_ERROR "the zip lacks ${f}")
  endif()
endforeach()
if(EXISTS ${top}/include/zel/zel_platform.h)
  message(FATAL_ERROR "the zip carries zel_platform.h, which is for Linux only")
endif()
# zel.def names exactly the 60 operations.
file(STRINGS ${top}/lib/zel.def exports REGEX "^    zel")
list(LENGTH exports count)
if(NOT count EQUAL 60)
  message(FATAL_ERROR "zel.def exports ${count} names, not the 60 operations")
endif()

foreach(kind mingw msvc)
  if(kind STREQUAL "mingw")
    set(libs ${top}/lib/libzel.dll.a ${top}/lib/libzelbase.dll.a)
  else()
    set(libs ${top}/lib/zel.lib ${top}/lib/zelbase.lib)
  endif()
  set(dir ${work}/${kind})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CC} -std=c11 -Wall -Werror -I${top}/include/zel ${SOURCE}/tests/consumer/consumer.c
                          ${libs} -lgdi32 -o ${dir}/consumer.exe
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the consumer does not link against the zip's ${kind} import libraries:\n${out}")
  endif()
  file(COPY ${top}/bin/zel.dll ${top}/bin/zelbase.dll DESTINATION ${dir})
  execute_process(COMMAND ${WINE_RUN} ${dir}/consumer.exe WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the consumer linked with the ${kind} import libraries failed under Wine (${rc}):\n${out}")
  endif()
endforeach()
message(STATUS "the zip holds what a Windows developer needs; a program linked from it runs under Wine")
