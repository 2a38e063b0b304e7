#pragma once

// The one allocation pair for pixel memory: memory from one is released only
// by the other.
void* host_malloc(unsigned long size);
void host_free(void* p);
// Gives the memory of freed large buffers, kept for the next ones, back to
// the system; for when a render ends.
void host_trim();
