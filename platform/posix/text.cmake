# SPDX-License-Identifier: MIT
# The FreeType text renderer and its font matching.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(zel_deps INTERFACE Freetype::Freetype PkgConfig::FONTCONFIG)
