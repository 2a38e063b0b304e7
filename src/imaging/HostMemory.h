#pragma once

// The one allocation pair for pixel memory: memory from one is released only
// by the other.
void* host_malloc(unsigned long size);
void host_free(void* p);
// Gives the memory of freed large buffers, kept for the next ones, back to
// the system. A render asks its ledger (MemoryLedger::GiveBackKeptBuffers),
// which keeps them while another render may be about to reuse them.
void host_trim();
// Gives back freed large buffers kept for the next ones where the process
// would otherwise go above its peak when it takes `bytes` more elsewhere (a
// photo's file, its encoded copy).
void host_make_room(unsigned long bytes);
// From now on, the freed large buffers kept for the next ones take no more
// address space than they hold now and what the buffers in use grow by
// beyond what they are now: what a render may still take, measured now,
// holds whatever it keeps (see MemoryTheProcessMayTake). Where an earlier
// mark stands, for a render under way that counted by it, what is kept
// stays within both.
void host_count_from_here(bool earlierStands = false);
// The bytes of freed large buffers kept for the next ones.
unsigned long host_kept_bytes();
// The address space a buffer of `size` bytes takes: a large one is a mapping
// of whole pages, or of whole huge pages from half of one on. What a plan
// counts of each buffer.
unsigned long host_mapped_length(unsigned long size);
// The bytes of the buffers in use now, as asked for, and the most that were
// in use at once since host_reset_most_in_use (for holding a render to what
// its plan said it would take).
unsigned long host_in_use_bytes();
unsigned long host_most_in_use_bytes();
// The same of the address space the buffers take, those in use and those
// kept for the next ones, as mapped.
unsigned long host_mapped_bytes();
unsigned long host_most_mapped_bytes();
void host_reset_most_in_use();
