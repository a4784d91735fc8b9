# SPDX-License-Identifier: MIT
# The reference manual (-DZEL_BUILD_DOCS=ON): Doxygen reads the documentation
# comments of the public headers; a missing or wrong comment (an undocumented
# entity or parameter) fails the build. From its XML, scripts/man-pages.py
# writes a section 3 page for every function (parameters, result codes,
# example) and keeps Doxygen's pages of the headers and records; zel(1) is
# written by help2man from the tool's own --help texts, so it lists every
# command with the options the tool really takes.
if(NOT ZEL_BUILD_DOCS)
  return()
endif()
find_package(Doxygen REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(ZEL_HELP2MAN help2man REQUIRED)
set(ZEL_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${ZEL_DOCS_OUTPUT}/Doxyfile @ONLY)
set(zel_doc_inputs include/zel.h include/zel_types.h base/zelbase.h include/zel_platform.h
  ${PROJECT_BINARY_DIR}/include/zel_version.h docs/mainpage.md docs/gallery.md)
file(GLOB zel_gallery_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/gallery/*.png)
add_custom_command(OUTPUT ${ZEL_DOCS_OUTPUT}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZEL_DOCS_OUTPUT}/html ${ZEL_DOCS_OUTPUT}/man ${ZEL_DOCS_OUTPUT}/xml
  COMMAND Doxygen::doxygen ${ZEL_DOCS_OUTPUT}/Doxyfile
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/man-pages.py ${ZEL_DOCS_OUTPUT}/xml
          ${ZEL_DOCS_OUTPUT}/man/man3 ${ZEL_DOCS_OUTPUT}/man3 ${PROJECT_VERSION}
          --examples ${ZEL_DOCS_OUTPUT}/examples
  COMMAND ${CMAKE_COMMAND} -E touch ${ZEL_DOCS_OUTPUT}/stamp
  DEPENDS ${zel_doc_inputs} ${zel_gallery_pictures} ${ZEL_DOCS_OUTPUT}/Doxyfile ${PROJECT_SOURCE_DIR}/scripts/man-pages.py
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Reference manual (Doxygen, warnings are errors; a page per function)"
  VERBATIM)
add_custom_command(OUTPUT ${ZEL_DOCS_OUTPUT}/man1/zel.1.gz
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/zel-man.sh $<TARGET_FILE:zel_tool> ${ZEL_HELP2MAN}
          ${ZEL_DOCS_OUTPUT}/man1/zel.1
  DEPENDS zel_tool ${PROJECT_SOURCE_DIR}/cmake/zel-man.sh
  COMMENT "zel(1) from the tool's help"
  VERBATIM)
add_custom_target(zel_docs ALL DEPENDS ${ZEL_DOCS_OUTPUT}/stamp ${ZEL_DOCS_OUTPUT}/man1/zel.1.gz)
install(DIRECTORY ${ZEL_DOCS_OUTPUT}/man3 DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT doc)
install(FILES ${ZEL_DOCS_OUTPUT}/man1/zel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
install(DIRECTORY ${ZEL_DOCS_OUTPUT}/html/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html COMPONENT doc)
