# SPDX-License-Identifier: MIT
# Packages of the installed components (cmake/Install.cmake), all versioned
# from project(VERSION):
#   Linux:   cpack -G DEB  ->  libzel1, libzel-dev, zel-tools, python3-zel
#            (with -DZEL_BUILD_PYTHON=ON) and zel-doc (with -DZEL_BUILD_DOCS=ON)
#   Windows: cpack -G ZIP  ->  zel-VERSION-win64.zip: the DLLs, zel.exe, the
#            headers, zel.def and zelbase.def, import libraries for MinGW
#            (.dll.a) and for MSVC (.lib), the licence and the notices
#
# CPack's DEB generator makes packages lintian accepts once it is given what
# Debian's own tools would add: per package a copyright file in Debian's
# machine-readable form (the licence and the third-party notices), a
# changelog.Debian.gz, man pages compressed with gzip -9n, the shlibs and the
# ldconfig trigger of the library package, stripped binaries. Dependencies on
# system libraries come from dpkg-shlibdeps; the packages' dependencies on each
# other from their components.
set(CPACK_PACKAGE_NAME zel)
set(CPACK_PACKAGE_VENDOR "The zel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image-processing operations on zelbase bitmaps")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # ---- the Windows zip ---------------------------------------------------------
  # The module definition files and the MSVC import libraries made from them.
  # zel.def is the one that fixes zel.dll's exports; zelbase.def is written by
  # the linker from zelbase.dll's exports.
  find_program(ZEL_DLLTOOL NAMES ${ZEL_MINGW_TRIPLET}-dlltool llvm-dlltool REQUIRED)
  set(zel_def ${PROJECT_SOURCE_DIR}/platform/win32/zel.def)
  set(zelbase_def ${PROJECT_BINARY_DIR}/zelbase.def)
  target_link_options(zelbase PRIVATE -Wl,--output-def,${zelbase_def})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zel.lib ${PROJECT_BINARY_DIR}/zelbase.lib
    COMMAND ${ZEL_DLLTOOL} -m i386:x86-64 -d ${zel_def} -D zel.dll -l ${PROJECT_BINARY_DIR}/zel.lib
    COMMAND ${ZEL_DLLTOOL} -m i386:x86-64 -d ${zelbase_def} -D zelbase.dll -l ${PROJECT_BINARY_DIR}/zelbase.lib
    DEPENDS zel zelbase ${zel_def}
    COMMENT "MSVC import libraries from zel.def and zelbase.def"
    VERBATIM)
  add_custom_target(zel_msvc_import_libraries ALL DEPENDS ${PROJECT_BINARY_DIR}/zel.lib ${PROJECT_BINARY_DIR}/zelbase.lib)
  install(FILES ${zel_def} ${zelbase_def} ${PROJECT_BINARY_DIR}/zel.lib ${PROJECT_BINARY_DIR}/zelbase.lib
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  include(CPack)
  return()
endif()

# ---- the Debian packages ---------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(ZEL_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(ZEL_DEB_MAINTAINER "zel developers <zel-devel@example.org>")
# The date of the release's changelog entry (kept fixed, so that the packages
# of one version are the same bytes whenever they are built).
set(ZEL_DEB_DATE "Wed, 30 Dec 2026 12:00:00 +0000")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZEL_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/base ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(zel_deb_components runtime dev tools)
if(ZEL_BUILD_PYTHON)
  list(APPEND zel_deb_components python)
endif()
if(ZEL_BUILD_DOCS)
  list(APPEND zel_deb_components doc)
endif()
set(CPACK_COMPONENTS_ALL ${zel_deb_components})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzel1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "image-processing operations on in-memory bitmaps
zel is an image-processing library with a C interface: 60 operations on
in-memory bitmaps (tone and colour corrections, neighbourhood filters,
drawing, text, exchange with Windows-style DIBs and the clipboard, lossless
rotation of JPEG files) over its base imaging library zelbase.
This package holds the shared libraries libzel and libzelbase.")
# Fonts for the text operations; a real oblique face for italic text.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-dejavu-extra")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_DESCRIPTION "image-processing operations on in-memory bitmaps - development files
zel is an image-processing library with a C interface: 60 operations on
in-memory bitmaps over its base imaging library zelbase.
This package holds the headers, the development links, the pkg-config file
and the CMake package (find_package(zel) with zel::zel and zel::zelbase).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zel-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "image-processing operations on image files
The zel tool runs every operation of the zel library on PNG, JPEG, BMP, GIF,
TIFF and WebP files: one operation, a chain of them, or a batch over many
files, and lossless rotation of JPEG files by their EXIF orientation.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, python3-numpy")
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "image-processing operations on numpy arrays
The Python package zel runs the operations of the zel image-processing
library on numpy arrays, without copies the caller did not ask for.")

set(CPACK_DEBIAN_DOC_PACKAGE_NAME zel-doc)
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOC_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DOC_DESCRIPTION "image-processing operations on in-memory bitmaps - manual
The reference manual of the zel image-processing library: the HTML manual
with its gallery, and a section 3 manual page for every function and record.")

# The library package: shlibs (programs built against 1.x need at least this
# version) and the ldconfig trigger.
set(zel_deb_control ${PROJECT_BINARY_DIR}/debian/libzel1)
file(MAKE_DIRECTORY ${zel_deb_control})
file(WRITE ${zel_deb_control}/shlibs
  "libzel ${PROJECT_VERSION_MAJOR} libzel1 (>= ${PROJECT_VERSION})\n"
  "libzelbase ${PROJECT_VERSION_MAJOR} libzel1 (>= ${PROJECT_VERSION})\n")
file(WRITE ${zel_deb_control}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${zel_deb_control}/shlibs ${zel_deb_control}/triggers)

# Per package: copyright (the licence, then the notices of the code compiled
# into the library) and changelog.Debian.gz, installed only into packages
# (EXCLUDE_FROM_ALL: a plain install keeps LICENSE and THIRD-PARTY-NOTICES).
function(zel_indent_dep5 file out)
  file(READ ${file} text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" text "${text}")
  string(REGEX REPLACE "\n\n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n\n" "\n .\n" text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE zel_license)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" zel_license_body "${zel_license}")
set(zel_copyright_holder "${CMAKE_MATCH_1}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/license-body "${zel_license_body}")
zel_indent_dep5(${PROJECT_BINARY_DIR}/debian/license-body zel_license_dep5)
zel_indent_dep5(${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES zel_notices_dep5)
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zel
Upstream-Contact: ${ZEL_DEB_MAINTAINER}

Files: *
Copyright: ${zel_copyright_holder}
License: MIT
${zel_license_dep5}

Files: jpeg/transupp.c
Copyright: 1991-2020 Thomas G. Lane, Guido Vollbeding
 2009-2022 D. R. Commander
License: IJG and BSD-3-clause
Comment: libjpeg-turbo's transform module, from its Debian source package,
 compiled into libzel.so.1. The notices it asks for follow.
 .
${zel_notices_dep5}
")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
find_program(ZEL_GZIP gzip REQUIRED)
execute_process(COMMAND ${ZEL_GZIP} -9nkf ${PROJECT_BINARY_DIR}/debian/changelog.Debian RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of the Debian changelog failed")
endif()
foreach(component IN LISTS zel_deb_components)
  string(TOUPPER ${component} c)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${c}_PACKAGE_NAME}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# lintian's overrides, each with its reason beside it (cmake/debian/*.lintian-overrides).
foreach(component IN LISTS zel_deb_components)
  string(TOUPPER ${component} c)
  set(name ${CPACK_DEBIAN_${c}_PACKAGE_NAME})
  if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/debian/${name}.lintian-overrides)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${name}.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${name}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()
include(CPack)
