# SPDX-License-Identifier: MIT
# The posix backend: XCB for the X11 screen (metrics and capture) and the
# desktop clipboard, and the text renderer's FreeType and fontconfig (text.cmake).
find_package(X11 REQUIRED)
if(NOT X11_xcb_FOUND)
  message(FATAL_ERROR "XCB (libxcb1-dev) is needed for the X11 screen and clipboard")
endif()
target_link_libraries(zel_deps INTERFACE X11::xcb)
find_package(Threads REQUIRED)
target_link_libraries(zel_deps INTERFACE Threads::Threads)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/text.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/text.cmake)
endif()
