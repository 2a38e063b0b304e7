#pragma once

// The one allocation pair for pixel memory: memory from one is released only
// by the other.
void* host_malloc(unsigned long size);
void host_free(void* p);
// Gives the memory of freed large buffers, kept for the next ones, back to
// the system; for when a render ends.
void host_trim();
// For a buffer from host_malloc that is written a part at a time over a
// long while (a photo's output, block by block): its memory comes a small
// page at a time, so that only the parts written hold any. Its contents are
// unspecified after the call.
void host_written_in_parts(void* p);
