# SPDX-License-Identifier: MIT
# -DZEL_BUILD_PYTHON=ON: cmake --install also installs the Python package zel
# into the interpreter's package folder under the install prefix, with pip,
# offline (the package is pure Python and finds the libraries in the prefix's
# library folder, so the wheel is built without them: ZEL_WHEEL_LIBRARIES=none). Debian's interpreter looks in PREFIX/lib/python3.X/dist-
# packages (and /usr/lib/python3/dist-packages for /usr); others in
# site-packages. -DPython3_EXECUTABLE picks the interpreter.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
install(CODE "
  execute_process(COMMAND \"${Python3_EXECUTABLE}\" -c \"
import sys, sysconfig
prefix = sys.argv[1]
names = sysconfig.get_scheme_names()
if 'deb_system' in names and prefix.rstrip('/') == '/usr':
    print(sysconfig.get_path('purelib', 'deb_system', vars={'base': prefix, 'platbase': prefix}))
elif 'deb_system' in names:
    print('%s/lib/python%d.%d/dist-packages' % (prefix, sys.version_info[0], sys.version_info[1]))
else:
    print(sysconfig.get_path('purelib', 'posix_prefix', vars={'base': prefix, 'platbase': prefix}))
\" \"\${CMAKE_INSTALL_PREFIX}\" OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"the Python package folder could not be found\")
  endif()
  set(target \"\$ENV{DESTDIR}\${target}\")
  message(STATUS \"Installing the Python package zel into \${target}\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env ZEL_WHEEL_LIBRARIES=none
                          \"${Python3_EXECUTABLE}\" -m pip install --no-deps --no-index --no-build-isolation
                          --no-compile --no-warn-script-location --upgrade --target \"\${target}\" \"${CMAKE_CURRENT_SOURCE_DIR}/python\"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"installing the Python package failed\")
  endif()
  # pip's record of where the files came from (a path of the build machine)
  # belongs to no installed copy: direct_url.json and its line in RECORD go.
  file(GLOB dist_info \"\${target}/zel-*.dist-info\")
  foreach(d IN LISTS dist_info)
    file(REMOVE \"\${d}/direct_url.json\")
    if(EXISTS \"\${d}/RECORD\")
      file(STRINGS \"\${d}/RECORD\" record)
      list(FILTER record EXCLUDE REGEX \"direct_url.json\")
      list(JOIN record \"\\n\" record)
      file(WRITE \"\${d}/RECORD\" \"\${record}\\n\")
    endif()
  endforeach()
" COMPONENT python)
