// What a ledger's reservations have spent is what the buffers of the work
// that made them grew by since, each work's reservations at most: what the
// process maps elsewhere spends none of them.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <thread>

#include "imaging/HostMemory.h"
#include "imaging/budget/MemoryLedger.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

using Buffer = std::unique_ptr<void, void (*)(void*)>;

Buffer Allocated(std::size_t bytes) {
    return Buffer(host_malloc(bytes), &host_free);
}

TEST(MemoryLedgerSpent, WhatTheReservingWorksBuffersGrewByItsReservationAtMost) {
    MemoryLedger ledger;
    int const render = 0;
    HostBuffersOwner const buffers;
    Buffer const before = Allocated(8 * kMiB);
    MemoryLedger::Reservation reserved = MemoryLedger::Turn(ledger, &render).Reserve(16 * kMiB);
    EXPECT_EQ(ledger.Spent(), 0u);
    // Mapped elsewhere, on a thread no work owns.
    Buffer elsewhere(nullptr, &host_free);
    std::thread([&] { elsewhere = Allocated(32 * kMiB); }).join();
    EXPECT_EQ(ledger.Spent(), 0u);
    Buffer const part = Allocated(4 * kMiB);
    EXPECT_GE(ledger.Spent(), 4 * kMiB);
    EXPECT_LT(ledger.Spent(), 16 * kMiB);
    Buffer const rest = Allocated(24 * kMiB);
    EXPECT_EQ(ledger.Spent(), 16 * kMiB);
    reserved.Release();
    EXPECT_EQ(ledger.Spent(), 0u);
}

}  // namespace
