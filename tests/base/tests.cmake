# SPDX-License-Identifier: MIT
# The codec fixture tests write special PNG and JPEG files (interlaced, packed
# palettes and greys, grey with alpha, CMYK) with libpng and libjpeg directly.
target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG)
# The BMP variants and the Pillow-written GIF, TIFF and WebP files are made
# at test time by Python scripts beside the tests, with Pillow as the peer
# reader (Debian's python3 first: python3-pil installs there). Without a
# Python that has Pillow those tests are skipped.
set(_zel_base_python "")
if(NOT CMAKE_CROSSCOMPILING)
  foreach(_candidate /usr/bin/python3 python3)
    find_program(_zel_base_python_${_candidate} NAMES ${_candidate} NO_CACHE)
    if(_zel_base_python_${_candidate})
      execute_process(COMMAND ${_zel_base_python_${_candidate}} -c "import PIL"
                      RESULT_VARIABLE _zel_base_pil OUTPUT_QUIET ERROR_QUIET)
      if(_zel_base_pil EQUAL 0)
        set(_zel_base_python ${_zel_base_python_${_candidate}})
        break()
      endif()
    endif()
  endforeach()
endif()
target_compile_definitions(${target} PRIVATE
  ZEL_PIL_PYTHON="${_zel_base_python}"
  ZEL_BMP_VARIANTS="${CMAKE_CURRENT_SOURCE_DIR}/base/bmp_variants.py"
  ZEL_PILLOW_FILES="${CMAKE_CURRENT_SOURCE_DIR}/base/pillow_files.py"
  # Inputs that once crashed a fuzz target, replayed here in every build.
  ZEL_FUZZ_INPUTS="${PROJECT_SOURCE_DIR}/tests/data/fuzz")
# GIF, TIFF and WebP are compiled out of the Windows build (code 25 there).
if(ZEL_EXTRA_FORMATS)
  target_compile_definitions(${target} PRIVATE ZEL_TEST_EXTRA_FORMATS=1)
endif()
