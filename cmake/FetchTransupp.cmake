# SPDX-License-Identifier: MIT
# libjpeg's lossless-transformation support (transupp.c, transupp.h) from
# Debian's libjpeg-turbo source package, fetched at configure time into the
# build tree and compiled into the library. Nothing of it is kept in the
# source tree.
#
#   zel_fetch_libjpeg_turbo_source(OUT_DIR VERSION RESULT_VAR)
#       Fetches (once) and unpacks the source package of VERSION under OUT_DIR;
#       RESULT_VAR receives the unpacked tree. Fails the configuration with a
#       message saying how to provide the archive when it cannot be fetched.
#       ZEL_LIBJPEG_TURBO_ARCHIVES may name a directory holding the .dsc and
#       its tarballs, so that nothing is downloaded.
#   zel_libjpeg_turbo_version(RESULT_VAR)
#       The Debian version of the installed libjpeg62-turbo-dev (override with
#       -DZEL_LIBJPEG_TURBO_VERSION=...).
#   zel_add_transupp(TARGET OUT_DIR)
#       Fetches the source of that version under OUT_DIR and adds transupp.c
#       with the few private headers it needs to TARGET. The system jpeglib.h
#       (or the one of TARGET's own include path) is used, never the tree's.
#       Every compile setting of transupp lives here.

set(ZEL_LIBJPEG_TURBO_ARCHIVES "" CACHE PATH
  "Directory holding libjpeg-turbo's Debian source package (.dsc and tarballs); empty: fetch with apt-get source")
set(ZEL_LIBJPEG_TURBO_VERSION "" CACHE STRING
  "Debian version of the libjpeg-turbo source package; empty: that of the installed libjpeg62-turbo-dev")

set(_zel_fetch_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/fetch-libjpeg-turbo-source.sh)

function(zel_libjpeg_turbo_version result_var)
  if(ZEL_LIBJPEG_TURBO_VERSION)
    set(${result_var} ${ZEL_LIBJPEG_TURBO_VERSION} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND dpkg-query -W -f=\${Version} libjpeg62-turbo-dev
    OUTPUT_VARIABLE version RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR version STREQUAL "")
    message(FATAL_ERROR "The lossless JPEG transform needs the version of the installed libjpeg62-turbo-dev "
      "(dpkg-query -W libjpeg62-turbo-dev found none). Install it (apt-get install libjpeg62-turbo-dev) "
      "or configure with -DZEL_LIBJPEG_TURBO_VERSION=<Debian version of libjpeg-turbo>.")
  endif()
  set(${result_var} ${version} PARENT_SCOPE)
endfunction()

function(zel_fetch_libjpeg_turbo_source out_dir version result_var)
  execute_process(COMMAND bash ${_zel_fetch_script} ${out_dir} ${version} ${ZEL_LIBJPEG_TURBO_ARCHIVES}
    OUTPUT_VARIABLE tree ERROR_VARIABLE log RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not obtain libjpeg-turbo ${version}'s source package:\n${log}")
  endif()
  set(${result_var} ${tree} PARENT_SCOPE)
endfunction()

function(zel_add_transupp target out_dir)
  zel_libjpeg_turbo_version(version)
  zel_fetch_libjpeg_turbo_source(${out_dir} ${version} tree)

  # Only the transform module and its private headers, copied beside each
  # other, so that the quoted #include "jpeglib.h" of transupp.c cannot pick
  # up the tree's public headers instead of the installed ones.
  set(dir ${out_dir}/transupp)
  file(MAKE_DIRECTORY ${dir})
  foreach(f transupp.c transupp.h jinclude.h jpegcomp.h jpegint.h jerror.h)
    configure_file(${tree}/${f} ${dir}/${f} COPYONLY)
  endforeach()

  # The few build settings jinclude.h reads (normally made by the tree's own
  # CMake build).
  string(REGEX REPLACE "^[0-9]+:" "" upstream ${version})
  string(REGEX REPLACE "-.*$" "" upstream ${upstream})
  if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT WIN32)
    set(ctzl "#define HAVE_BUILTIN_CTZL")
  else()
    set(ctzl "/* no __builtin_ctzl of size_t width */")
  endif()
  file(WRITE ${dir}/jconfigint.h.new
"/* Build settings of libjpeg-turbo's transform module, written by zel's build. */
#define BUILD \"zel\"
#undef inline
#define INLINE __inline__ __attribute__((always_inline))
#define THREAD_LOCAL __thread
#define PACKAGE_NAME \"libjpeg-turbo\"
#define VERSION \"${upstream}\"
#define SIZEOF_SIZE_T ${CMAKE_SIZEOF_VOID_P}
${ctzl}
#if defined(__has_attribute)
#if __has_attribute(fallthrough)
#define FALLTHROUGH __attribute__((fallthrough));
#else
#define FALLTHROUGH
#endif
#else
#define FALLTHROUGH
#endif
")
  file(COPY_FILE ${dir}/jconfigint.h.new ${dir}/jconfigint.h ONLY_IF_DIFFERENT)

  target_sources(${target} PRIVATE ${dir}/transupp.c)
  target_include_directories(${target} PRIVATE ${dir})
  # Not our code: compiled as the upstream project compiles it, without our
  # warning set.
  set_source_files_properties(${dir}/transupp.c TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
