// SPDX-License-Identifier: MIT
/*
 * zelbase_test.h: the allocation-failure seam of the base library, for the
 * project's own tests, benchmarks and fuzz targets. It is not installed: the
 * libraries export these functions, but programs that use zel have no need
 * of them.
 */
#ifndef ZELBASE_TEST_H
#define ZELBASE_TEST_H

#include "zelbase.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Test seam: allocation failure injection and counting. Every allocation made
 * by the base library, and the extension library's own heap use (through
 * zelTestAllocationAllowed), counts. zelTestFailAllocation(n) makes the n-th
 * counted allocation from now fail (n = 0 turns failing off);
 * zelTestAllocationCount tells how many were counted since the last call of
 * zelTestFailAllocation. Only that one allocation fails; later ones succeed.
 * libjpeg's own internal memory is not counted. */
ZELBASE_API void zelTestFailAllocation(int64_t n);
ZELBASE_API int64_t zelTestAllocationCount(void);
ZELBASE_API int32_t zelTestAllocationAllowed(void);
/* Test seam: write failure injection. Each save of zelSaveBitmap counts its
 * file steps: the encoder's writes as one step, then the flush, the sync, the
 * close and the replacement of the target. zelTestFailFileStep(n) makes the
 * n-th counted step from now fail as if the disk were full (n = 0 turns
 * failing off); zelTestFileStepCount tells how many were counted since. */
ZELBASE_API void zelTestFailFileStep(int64_t n);
ZELBASE_API int64_t zelTestFileStepCount(void);
/* Test seam: while on (nonzero), the base library cuts any copy of two rows or
 * more into as many bands as it has threads (zelSetBaseThreadCount), so that
 * small test bitmaps take the same paths as large ones. */
ZELBASE_API void zelTestSplitAllWork(int32_t on);

#ifdef __cplusplus
}
#endif

#endif /* ZELBASE_TEST_H */
