# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, in five components that become the Debian
# packages of cmake/Packaging.cmake:
#   runtime  libzel.so.1, libzelbase.so.1                        (libzel1)
#   dev      headers, libzel.so/libzelbase.so, pkg-config, CMake (libzel-dev)
#   tools    the zel tool and zel(1)                             (zel-tools)
#   python   the Python package                                  (python3-zel)
#   doc      the HTML manual and the section 3 pages             (zel-doc)
# A sixth, legal, holds the licence and the third-party notices in the
# documentation folder (share/doc/zel) of a plain install and of the Windows
# zip; each Debian package carries them in its copyright file instead.

# Installed binaries find the libraries next to themselves whatever the prefix,
# with no LD_LIBRARY_PATH and no ldconfig: libzel finds libzelbase in its own
# directory, the tool looks in ../<libdir> from its bin directory.
if(NOT WIN32)
  file(RELATIVE_PATH zel_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(zel PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(zel_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${zel_bin_to_lib}")
endif()

# Every public header. zel_platform.h is the Linux stand-ins' interface (it
# refuses to compile on Windows, so the Windows zip leaves it out).
set(ZEL_PUBLIC_HEADERS
  ${PROJECT_SOURCE_DIR}/include/zel.h
  ${PROJECT_SOURCE_DIR}/include/zel_types.h
  ${PROJECT_SOURCE_DIR}/base/zelbase.h
  ${PROJECT_BINARY_DIR}/include/zel_version.h)
if(NOT WIN32)
  list(APPEND ZEL_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/include/zel_platform.h)
endif()
install(FILES ${ZEL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zel COMPONENT dev)

include(CMakePackageConfigHelpers)
# Shared libraries are not programs: 0644, as Debian wants them.
install(TARGETS zel zelbase EXPORT zelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS zel_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(EXPORT zelTargets NAMESPACE zel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zel COMPONENT dev)
configure_package_config_file(cmake/zelConfig.cmake.in ${PROJECT_BINARY_DIR}/zelConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zel)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zelConfig.cmake ${PROJECT_BINARY_DIR}/zelConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zel COMPONENT dev)
if(NOT WIN32)
  # The pkg-config file finds its prefix from its own place, so an install
  # with --prefix needs no reconfiguration.
  file(RELATIVE_PATH ZEL_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  configure_file(cmake/zel.pc.in ${PROJECT_BINARY_DIR}/zel.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT legal)
