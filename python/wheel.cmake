# SPDX-License-Identifier: MIT
# The wheel of the Python package, left in the build tree by every native
# build: BUILD/python/zel-VERSION-py3-none-PLATFORM.whl holds the package and
# the two shared libraries with a relative RUNPATH (patchelf sets it), so
# `pip install BUILD/python/zel-*.whl` works alone. Without an interpreter
# or patchelf the build says so and goes on without the wheel.
find_package(Python3 COMPONENTS Interpreter)
find_program(ZEL_PATCHELF patchelf)
if(NOT Python3_Interpreter_FOUND OR NOT ZEL_PATCHELF)
  message(STATUS "The Python wheel is not built: it needs python3 and patchelf (scripts/install-deps.sh)")
  return()
endif()
file(GLOB zel_python_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/python/zel/*.py)
set(zel_wheel_stamp ${CMAKE_CURRENT_BINARY_DIR}/python/wheel.stamp)
add_custom_command(OUTPUT ${zel_wheel_stamp}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/python/zel_wheel.py
          --libraries $<TARGET_FILE_DIR:zel> $<TARGET_FILE_DIR:zelbase> --version ${PROJECT_VERSION}
          --out ${CMAKE_CURRENT_BINARY_DIR}/python
  COMMAND ${CMAKE_COMMAND} -E touch ${zel_wheel_stamp}
  DEPENDS zel zelbase ${zel_python_sources} ${CMAKE_CURRENT_SOURCE_DIR}/python/zel_wheel.py
          ${CMAKE_CURRENT_SOURCE_DIR}/python/README.md
  COMMENT "Building the Python wheel"
  VERBATIM)
add_custom_target(zel_wheel ALL DEPENDS ${zel_wheel_stamp})
