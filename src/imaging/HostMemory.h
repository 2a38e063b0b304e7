#pragma once

// The one allocation pair for pixel memory: memory from one is released only
// by the other.
void* host_malloc(unsigned long size);
void host_free(void* p);
// Gives the memory of freed large buffers, kept for the next ones, back to
// the system; for when a render or a batch of them ends.
void host_trim();
// Gives back freed large buffers kept for the next ones where the process
// would otherwise go above its peak when it takes `bytes` more elsewhere (a
// photo's file, its encoded copy).
void host_make_room(unsigned long bytes);
// The bytes of freed large buffers kept for the next ones.
unsigned long host_kept_bytes();
// The bytes of the buffers in use now, as asked for, and the most that were
// in use at once since host_reset_most_in_use (for holding a render to what
// its plan said it would take).
unsigned long host_in_use_bytes();
unsigned long host_most_in_use_bytes();
void host_reset_most_in_use();
