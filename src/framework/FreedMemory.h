#pragma once

// Hands memory that was freed but is still held by the allocator back to the
// system. The tasks of a block free large working images on many threads;
// without this, the allocator keeps them in per-thread pools and a render's
// resident memory grows past what one block needs.
void ReleaseFreedMemory();
