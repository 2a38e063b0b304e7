// A render waiting in the process's ledger hears its cancel however busy the
// ledger is: while others reserve and release in a stream, each release
// waking it to measure again, while another holds the turn it waits to take,
// and while another render's telling of the programs' ledger holds its file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "imaging/AbortTester.h"
#include "imaging/RenderException.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProgramsLedger.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::WaitUntil;

class Cancel : public AbortTester {
public:
    bool Test() const override { return cancelled; }
    void TestThrow() const override {
        ++asked;
        if (cancelled) throw RenderAbortException();
    }
    std::atomic<bool> cancelled{false};
    // How often a wait heard it.
    mutable std::atomic<int> asked{0};
};

enum class Busy { kReleasesInAStream, kTheTurnHeld };

class MemoryLedgerWait : public testing::TestWithParam<Busy> {};

TEST_P(MemoryLedgerWait, AWaitingRenderHearsItsCancel) {
    MemoryLedger ledger;
    Cancel cancel;
    std::atomic<bool> stop{false};
    std::atomic<int> released{0};
    int const other = 0;
    // Another render, every moment reserving and releasing, or holding the
    // turn until the test ends.
    std::thread busy([&] {
        if (GetParam() == Busy::kTheTurnHeld) {
            MemoryLedger::Turn const turn(ledger, &other);
            released = 1;
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        while (!stop) {
            {
                MemoryLedger::Turn turn(ledger, &other);
                turn.Reserve(1).Release();
            }
            ++released;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::atomic<bool> heard{false};
    std::thread waiting([&] {
        int const own = 0;
        try {
            MemoryLedger::Turn turn(ledger, &own, &cancel);
            // Refused beside the other each time it measures again.
            while (!stop) turn.WaitForARelease(&cancel);
        } catch (RenderAbortException const&) {
            heard = true;
        }
    });
    EXPECT_TRUE(WaitUntil([&] {
        return GetParam() == Busy::kTheTurnHeld ? released > 0
                                                : released > 2 && ledger.Waiting() > 0;
    }));
    cancel.cancelled = true;
    EXPECT_TRUE(WaitUntil([&] { return heard.load(); }));
    stop = true;
    busy.join();
    if (!heard) {
        // Let it out so that the test ends, failed.
        MemoryLedger::Turn turn(ledger, &other);
        turn.Reserve(1).Release();
    }
    waiting.join();
}

INSTANTIATE_TEST_SUITE_P(Busy, MemoryLedgerWait,
                         testing::Values(Busy::kReleasesInAStream, Busy::kTheTurnHeld));

// A render whose wait for the programs' ledger file goes on until the test
// lets it: its cancel is asked whether to go on, and holds it there.
class Held : public AbortTester {
public:
    bool Test() const override { return false; }
    void TestThrow() const override {
        entered = true;
        while (!let) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mutable std::atomic<bool> entered{false};
    std::atomic<bool> let{false};
};

// The lock of the programs' ledger's entries, taken by another opening of
// the file (as another program stopped in it would hold it) while it lives.
class EntriesHeld {
public:
    EntriesHeld() {
        // Made, and the lock found free once, as a program finds it.
        programs_ledger::ReadOthers();
        file = ::open(programs_ledger::Path().c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        taken = file >= 0 && ::fcntl(file, F_OFD_SETLK, &lock) == 0;
    }
    ~EntriesHeld() {
        if (file >= 0) ::close(file);
    }
    EntriesHeld(EntriesHeld const&) = delete;
    EntriesHeld& operator=(EntriesHeld const&) = delete;

    bool taken = false;

private:
    int file = -1;
};

enum class Telling { kAReservationMade, kWhatIsHeld, kABriefReservationOutsideATurn };

class ProgramsLedgerWriterWait : public testing::TestWithParam<Telling> {};

// Another render's telling holds the programs' ledger's writer, waiting for
// the file: a render that tells them meanwhile waits for it hearing its
// cancel, which ends its wait there and then, and a reservation it made in
// the process's ledger goes back, the ledger's turn free.
TEST_P(ProgramsLedgerWriterWait, HearsTheRendersCancel) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    MemoryLedger& ledger = MemoryLedger::OfTheProcess();
    std::optional<EntriesHeld> entries(std::in_place);
    ASSERT_TRUE(entries->taken);
    Held held;
    std::thread writing([&] {
        programs_ledger::Turn const turn(&held);
        programs_ledger::Publish(kMiB);
    });
    ASSERT_TRUE(WaitUntil([&] { return held.entered.load(); }));
    Cancel cancel;
    std::atomic<bool> heard{false}, done{false};
    std::thread telling([&] {
        int const own = 0;
        try {
            // A layer picture's check reserves its decoding outside the
            // render's turn of the programs' ledger, with its cancel.
            if (GetParam() == Telling::kABriefReservationOutsideATurn) {
                MemoryLedger::Turn(ledger, &own, &cancel).ReserveBriefly(64 * kMiB);
            }
            std::optional<programs_ledger::Turn> turn;
            if (GetParam() != Telling::kABriefReservationOutsideATurn) turn.emplace(&cancel);
            if (GetParam() == Telling::kAReservationMade) {
                MemoryLedger::Turn reserving(ledger, &own, &cancel);
                reserving.Reserve(64 * kMiB);
            } else if (GetParam() == Telling::kWhatIsHeld) {
                programs_ledger::Publish(2 * kMiB);
            }
        } catch (RenderAbortException const&) {
            heard = true;
        }
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return cancel.asked > 0; }));
    cancel.cancelled = true;
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    // The other's writing still waits.
    EXPECT_FALSE(held.let.load());
    EXPECT_TRUE(heard.load());
    EXPECT_EQ(ledger.Reserved(), 0u);
    EXPECT_TRUE(MemoryLedger::Turn(ledger, &held, std::try_to_lock).Taken());
    held.let = true;
    entries.reset();
    writing.join();
    telling.join();
    programs_ledger::Publish(0);
}

INSTANTIATE_TEST_SUITE_P(Telling, ProgramsLedgerWriterWait,
                         testing::Values(Telling::kAReservationMade, Telling::kWhatIsHeld,
                                         Telling::kABriefReservationOutsideATurn));

}  // namespace
