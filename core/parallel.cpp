// Serial form of the row-band split; the thread pool replaces it.
#include "core/parallel.h"

namespace zel {

int ThreadCount() { return 1; }

void ParallelRows(int64_t rows, int64_t /*minRowsPerBand*/,
                  const std::function<void(int64_t, int64_t)>& band) {
    if (rows > 0) band(0, rows);
}

}  // namespace zel
