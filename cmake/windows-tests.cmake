# SPDX-License-Identifier: MIT
# CTest entries of the Windows cross build (included by tests/CMakeLists.txt).
#
# Every test executable runs under Wine through cmake/wine-run.sh (the
# CMAKE_CROSSCOMPILING_EMULATOR of cmake/mingw-w64.cmake) in one Wine prefix,
# <build>/wine-prefix, which the test run makes fresh first: the fixture test
# wine_prefix runs before any test that needs it, also with ctest -R.
set(ZEL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(ZEL_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)

add_test(NAME wine_prefix COMMAND ${ZEL_WINE_RUN} --fresh-prefix ${ZEL_WINE_PREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)

# The clipboard is one for the whole Wine session and a window capture reads
# whatever is on screen, so the test executables that reach them never run
# beside each other: every Wine test takes the lock wine_desktop except the
# families below, which work on bitmaps and files only. (A family that joins
# later takes the lock until it is listed here.)
set(ZEL_WINE_OFFSCREEN_TESTS test_base test_core test_tone test_filters test_draw test_jpeg zel_tool_help
  zel_tool_matches_host zel_c_consumer)

function(zel_wine_test name)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine
    ENVIRONMENT "WINEPREFIX=${ZEL_WINE_PREFIX};WINEDEBUG=-all"
    TIMEOUT 900)
  if(NOT name IN_LIST ZEL_WINE_OFFSCREEN_TESTS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_desktop)
  endif()
endfunction()

# zel.dll exports exactly the operations declared in include/zel.h, with their
# plain C names; zelbase.dll exactly the functions of base/zelbase.h and of
# its test seam base/zelbase_test.h.
find_program(ZEL_MINGW_OBJDUMP NAMES ${ZEL_MINGW_TRIPLET}-objdump objdump REQUIRED)
add_test(NAME zel_dll_exports COMMAND ${CMAKE_COMMAND}
  -DOBJDUMP=${ZEL_MINGW_OBJDUMP} -DDLL=$<TARGET_FILE:zel>
  -DHEADER=${PROJECT_SOURCE_DIR}/include/zel.h -DAPI=ZEL_API -DMODE=EXACT
  -P ${PROJECT_SOURCE_DIR}/cmake/check-exports.cmake)
add_test(NAME zelbase_dll_exports COMMAND ${CMAKE_COMMAND}
  -DOBJDUMP=${ZEL_MINGW_OBJDUMP} -DDLL=$<TARGET_FILE:zelbase>
  -DHEADER=${PROJECT_SOURCE_DIR}/base/zelbase.h,${PROJECT_SOURCE_DIR}/base/zelbase_test.h -DAPI=ZELBASE_API -DMODE=EXACT
  -P ${PROJECT_SOURCE_DIR}/cmake/check-exports.cmake)

# The programs and DLLs need no DLL besides Windows' own and ours (everything
# else is linked statically). Wine's Windows DLLs stand for Windows' own.
set(ZEL_WINE_SYSTEM_DLLS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH
  "Directory of Wine's 64-bit Windows DLLs")
if(IS_DIRECTORY ${ZEL_WINE_SYSTEM_DLLS})
  add_test(NAME windows_runtime_imports COMMAND ${CMAKE_COMMAND}
    -DOBJDUMP=${ZEL_MINGW_OBJDUMP} -DIMPORTS_OF=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    -DSYSTEM_DLLS=${ZEL_WINE_SYSTEM_DLLS}
    -P ${PROJECT_SOURCE_DIR}/cmake/check-exports.cmake)
endif()

# A C program linked with the two DLLs through their import libraries, as a
# Windows application links them (the headers compiled as C).
add_executable(zel_c_consumer ${PROJECT_SOURCE_DIR}/tests/consumer/consumer.c)
target_link_libraries(zel_c_consumer PRIVATE zel zelbase)
add_test(NAME zel_c_consumer COMMAND zel_c_consumer)
zel_wine_test(zel_c_consumer)

# The tool runs under Wine and lists its operations.
if(TARGET zel_tool)
  add_test(NAME zel_tool_help COMMAND zel_tool --help)
  zel_wine_test(zel_tool_help)
endif()

# The same bytes on both targets: with the Linux zel tool named, zel.exe and
# it run one operation of every family on the same image and the outputs are
# compared (cmake/compare-host-tool.sh). scripts/test-windows.sh names the
# tool of the Linux build when there is one.
set(ZEL_HOST_TOOL "" CACHE FILEPATH "The Linux zel tool that zel.exe is compared with (empty: no comparison)")
if(TARGET zel_tool AND ZEL_HOST_TOOL)
  add_test(NAME zel_tool_matches_host COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/compare-host-tool.sh
    ${ZEL_HOST_TOOL} ${ZEL_WINE_RUN} $<TARGET_FILE:zel_tool> ${CMAKE_CURRENT_BINARY_DIR}/host-comparison)
  zel_wine_test(zel_tool_matches_host)
endif()

# The zip of cpack -G ZIP: its contents, and a C program linked against the
# unpacked headers and import libraries, run under Wine
# (cmake/test-windows-zip.cmake).
add_test(NAME windows_zip COMMAND ${CMAKE_COMMAND}
  -DBUILD=${CMAKE_BINARY_DIR} -DCPACK=${CMAKE_CPACK_COMMAND} -DCC=${CMAKE_C_COMPILER}
  -DWINE_RUN=${ZEL_WINE_RUN} -DSOURCE=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
  -P ${PROJECT_SOURCE_DIR}/cmake/test-windows-zip.cmake)
zel_wine_test(windows_zip)
