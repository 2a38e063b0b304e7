/*
 * Charges expat's allocations to a bounded account. A new block goes to the account running on
 * this thread, and a head in front of the block remembers it, so resizing and freeing find the
 * same account whichever is running then.
 */
#include "host/ExpatMemory.h"

#include <cstdlib>
#include <new>

namespace {

thread_local ExpatMemory* running = nullptr;

// The alignment keeps the bytes after the head fit for any ordinary type, as malloc's own would
// be.
struct alignas(std::max_align_t) BlockHead {
    ExpatMemory* memory;
    std::size_t size;
};

void* Allocate(std::size_t size) {
    ExpatMemory* const memory = running;
    if (!memory || !memory->Take(size)) return nullptr;
    void* const block = std::malloc(sizeof(BlockHead) + size);
    if (!block) {
        memory->Give(size);
        return nullptr;
    }
    return new (block) BlockHead{memory, size} + 1;
}

void* Reallocate(void* bytes, std::size_t size) {
    if (!bytes) return Allocate(size);
    BlockHead* const head = static_cast<BlockHead*>(bytes) - 1;
    ExpatMemory* const memory = head->memory;
    std::size_t const was = head->size;
    // Growth is charged before the block is touched: from 100 to 160 bytes takes 60, and a refusal
    // leaves the old block and its charge intact.
    if (size > was && !memory->Take(size - was)) return nullptr;
    auto* const moved = static_cast<BlockHead*>(std::realloc(head, sizeof(BlockHead) + size));
    if (!moved) {
        if (size > was) memory->Give(size - was);
        return nullptr;
    }
    if (size < was) memory->Give(was - size);
    moved->size = size;
    return moved + 1;
}

void Release(void* bytes) {
    if (!bytes) return;
    BlockHead* const head = static_cast<BlockHead*>(bytes) - 1;
    head->memory->Give(head->size);
    std::free(head);
}

XML_Memory_Handling_Suite const kSuite{Allocate, Reallocate, Release};

}  // namespace

XML_Parser ExpatMemory::NewParser(XML_Char const* separator) {
    // Creating the parser already allocates, and without a running memory Allocate would refuse.
    Running const on(*this);
    return XML_ParserCreate_MM(nullptr, &kSuite, separator);
}

bool ExpatMemory::Take(std::size_t bytes) {
    // Since used never passes the bound here, the subtraction cannot wrap, whereas used + bytes
    // could.
    if (bytes > bytesAtMost - used) {
        refused = true;
        return false;
    }
    used += bytes;
    return true;
}

ExpatMemory::Running::Running(ExpatMemory& memory) : before(running) {
    running = &memory;
}

ExpatMemory::Running::~Running() {
    // Putting back the previous memory lets these scopes nest, provided they end in reverse order.
    running = before;
}
