# SPDX-License-Identifier: MIT
# The codec fixture tests write special PNG and JPEG files (interlaced, packed
# palettes and greys, grey with alpha, CMYK) with libpng and libjpeg directly.
target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG)
