// SPDX-License-Identifier: MIT
// The row-band split for the sources this library shares with the extension
// library (the packed-DIB writer of BMP files calls ParallelRows): here the
// bands run one after the other on the calling thread. The base library keeps
// no thread pool of its own; writing a file is bound by the file anyway, and
// the bytes are the same for any cut.
#include "core/parallel.h"

namespace zel {

void ParallelRows(int64_t rows, int64_t, const std::function<void(int64_t first, int64_t last)>& band) {
    if (rows > 0) band(0, rows);
}

}  // namespace zel
