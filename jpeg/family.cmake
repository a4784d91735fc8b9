# SPDX-License-Identifier: MIT
# The lossless JPEG transform: libjpeg (the system's) and its transform module,
# fetched from Debian's libjpeg-turbo source package into the build tree.
include(${PROJECT_SOURCE_DIR}/cmake/FetchTransupp.cmake)
zel_add_transupp(zel_objects ${PROJECT_BINARY_DIR}/_deps/libjpeg-turbo)
target_link_libraries(zel_deps INTERFACE JPEG::JPEG)
