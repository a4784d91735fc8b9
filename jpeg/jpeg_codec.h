// SPDX-License-Identifier: MIT
// libjpeg and its transformation support, for the C++ files of the transform.
#pragma once

#include <cstdio>

#include <jpeglib.h>

extern "C" {
#include <transupp.h>
}
