#pragma once

#include <memory>

class MappedBlocks;

// The one allocation pair for pixel memory: memory from one is released only
// by the other.
void* host_malloc(unsigned long size);
void host_free(void* p);

// Large buffers belong to the work that owns the thread they were asked for
// on (a render, or a batch of renders): freed, they are kept for that work's
// next requests of about their size, and go back to the system as it ends,
// so that no render holds or reuses another's (another gives them back only
// when its room falls short, host_trim_every_owner). A thread no work
// owns maps and unmaps each on its own.
using HostBuffers = std::shared_ptr<MappedBlocks>;
// The owner of the calling thread's buffers (null: none).
HostBuffers host_buffers_here();
// For as long as it lives, `buffers` own the calling thread's: work another
// thread runs for their owner.
class HostBuffersHere {
public:
    explicit HostBuffersHere(HostBuffers buffers);
    ~HostBuffersHere();
    HostBuffersHere(HostBuffersHere const&) = delete;
    HostBuffersHere& operator=(HostBuffersHere const&) = delete;

private:
    HostBuffers previous;
};
// A render's (or a batch's) own buffers, for the calling thread and the work
// it starts, unless an owner holds them already: a render within a batch, or
// within another render, uses that one's. What is kept goes as it does.
class HostBuffersOwner {
public:
    HostBuffersOwner();
    ~HostBuffersOwner();
    HostBuffersOwner(HostBuffersOwner const&) = delete;
    HostBuffersOwner& operator=(HostBuffersOwner const&) = delete;
    // Whether these are the buffers' owner rather than an earlier one.
    bool Owns() const { return own != nullptr; }

private:
    HostBuffers own;
    std::unique_ptr<HostBuffersHere> installed;
};

// Gives the calling thread's owner's kept buffers back to the system (a
// render about to measure its room, or at its last block).
void host_trim();
// The same, and asks every other owner to give back the buffers it keeps
// (each under its own lock, its peak as it was): a render or photo that finds
// its room short. What another keeps for its next requests holds no
// reservation (a batch's between its photos) and would refuse it for room
// it has.
void host_trim_every_owner();
// From now on, the calling thread's owner maps no more than it maps now and
// what its buffers in use grow by: a render that measured its room holds to
// what its plan counts beside what it held then.
void host_count_from_here();
// Gives back the calling thread's owner's kept buffers where they would take
// it above its peak when it takes `bytes` more elsewhere (a photo's file,
// its encoded copy).
void host_make_room(unsigned long bytes);
// The bytes of freed large buffers kept for reuse, by every owner.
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
