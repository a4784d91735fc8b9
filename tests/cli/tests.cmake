# SPDX-License-Identifier: MIT
# The zel tool driven as a user drives it: files made by the tests (photos
# with EXIF and ICC data through Pillow), read back with exiftool.
add_dependencies(${target} zel_tool)
# A few rules of the tool are tested on bitmaps directly: its sources are compiled in.
zel_use_cli_commands(${target})
find_program(ZEL_EXIFTOOL exiftool)
set(_zel_cli_python "")
foreach(_candidate /usr/bin/python3 python3)
  find_program(_zel_cli_python_found NAMES ${_candidate} NO_CACHE)
  if(_zel_cli_python_found)
    execute_process(COMMAND ${_zel_cli_python_found} -c "import PIL.ImageCms" RESULT_VARIABLE _zel_pil
                    OUTPUT_QUIET ERROR_QUIET)
    if(_zel_pil EQUAL 0)
      set(_zel_cli_python ${_zel_cli_python_found})
      break()
    endif()
  endif()
  unset(_zel_cli_python_found)
endforeach()
if(NOT ZEL_EXIFTOOL)
  set(ZEL_EXIFTOOL "")
endif()
target_compile_definitions(${target} PRIVATE
  ZEL_TOOL_PATH="$<TARGET_FILE:zel_tool>"
  ZEL_CLI_PYTHON="${_zel_cli_python}"
  ZEL_EXIFTOOL_PATH="${ZEL_EXIFTOOL}"
  ZEL_CLI_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/cli/lsan.supp"
  ZEL_README_PATH="${PROJECT_SOURCE_DIR}/README.md")
