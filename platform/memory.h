// SPDX-License-Identifier: MIT
// Movable global memory blocks (GlobalAlloc and friends). A block handle is
// what callers keep; the bytes are reached only between lock and unlock.
#pragma once

#include <cstddef>

#include "zel_types.h"

namespace zel {
namespace platform {

// A movable, zero-filled block of `bytes` bytes (GMEM_MOVEABLE | GMEM_ZEROINIT),
// or null. Each call counts as one allocation of the base library's test seam.
HGLOBAL AllocateBlock(size_t bytes);
// The block's bytes, or null for a handle that is not a live block.
void* LockBlock(HGLOBAL block);
// Ends one lock; returns true while the block stays locked.
bool UnlockBlock(HGLOBAL block);
// The block's size in bytes; 0 for a handle that is not a live block.
size_t BlockSize(HGLOBAL block);
// Resizes an unlocked block (movable; new bytes zero). Returns the handle of
// the resized block, or null, in which case the old block is still valid.
HGLOBAL ReallocateBlock(HGLOBAL block, size_t bytes);
// Releases the block; null and unknown handles are ignored.
void FreeBlock(HGLOBAL block);

// How many bytes from p on can be read without a fault, at most `limit`: the
// rest of the global block that holds p when there is one, else the readable
// memory mapped at p and right after it without a gap. 0 when p is not
// readable. Used to bound reads through pointers that come without a size.
size_t ReadableBytesAt(const void* p, size_t limit);

}  // namespace platform
}  // namespace zel
