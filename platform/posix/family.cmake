# The posix backend: X11 for the screen (metrics and capture), and the text
# renderer's FreeType and fontconfig (text.cmake).
find_package(X11 REQUIRED)
target_link_libraries(zel_deps INTERFACE X11::X11)
find_package(Threads REQUIRED)
target_link_libraries(zel_deps INTERFACE Threads::Threads)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/text.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/text.cmake)
endif()
