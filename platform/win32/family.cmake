# SPDX-License-Identifier: MIT
# The Windows backend: GDI for bitmaps, palettes, metafiles and text, USER for
# the screen DC, the clipboard and window rectangles.
target_link_libraries(zel_deps INTERFACE gdi32 user32)
