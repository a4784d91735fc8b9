# SPDX-License-Identifier: MIT
# The interchange tests also run the zel tool on BMP files that Pillow writes
# and decodes (skipped when no Python with Pillow is found). Debian's python3
# is looked at first: python3-pil installs there.
add_dependencies(${target} zel_tool)
set(_zel_pil_python "")
if(CMAKE_CROSSCOMPILING)
  # The test executable runs under an emulator that cannot start the host's Python.
  set(_zel_candidates "")
else()
  set(_zel_candidates /usr/bin/python3 python3)
endif()
foreach(_candidate IN LISTS _zel_candidates)
  find_program(_zel_python_${_candidate} NAMES ${_candidate} NO_CACHE)
  if(_zel_python_${_candidate})
    execute_process(COMMAND ${_zel_python_${_candidate}} -c "import PIL" RESULT_VARIABLE _zel_pil OUTPUT_QUIET ERROR_QUIET)
    if(_zel_pil EQUAL 0)
      set(_zel_pil_python ${_zel_python_${_candidate}})
      break()
    endif()
  endif()
endforeach()
target_compile_definitions(${target} PRIVATE
  ZEL_TOOL_PATH="$<TARGET_FILE:zel_tool>"
  ZEL_BMP_SAMPLES="${CMAKE_CURRENT_SOURCE_DIR}/win/bmp_samples.py"
  ZEL_PIL_PYTHON="${_zel_pil_python}")
