/*
 * Keeps one count for the process of the renders waiting on other programs, with the holdings told
 * last, both under one mutex: each WaitingForOtherPrograms raises the count while it lives, and
 * readers get a copy of the holdings only while it is above zero.
 */
#include "imaging/budget/OtherProgramsWaitedFor.h"

#include <mutex>

#include "imaging/budget/MemoryRefusal.h"

namespace {

// Whom the renders waiting for other programs wait for: the last told.
struct WaitedFor {
    std::mutex lock;
    int waiting = 0;
    programs_ledger::Others others;
};

WaitedFor& TheWaitedFor() {
    static WaitedFor waitedFor;
    return waitedFor;
}

}  // namespace

std::optional<programs_ledger::Others> OtherProgramsWaitedFor() {
    std::lock_guard const guard(TheWaitedFor().lock);
    if (TheWaitedFor().waiting == 0) return std::nullopt;
    return TheWaitedFor().others;
}

std::optional<QString> OtherProgramsWaitedForText() {
    std::optional<programs_ledger::Others> const others = OtherProgramsWaitedFor();
    if (!others) return std::nullopt;
    return OtherProgramWaitedForText(*others);
}

WaitingForOtherPrograms::WaitingForOtherPrograms(programs_ledger::Others const& others) {
    std::lock_guard const guard(TheWaitedFor().lock);
    ++TheWaitedFor().waiting;
    TheWaitedFor().others = others;
}

WaitingForOtherPrograms::~WaitingForOtherPrograms() {
    std::lock_guard const guard(TheWaitedFor().lock);
    // The holdings stay: of two renders waiting, when the later ends, its figures are still told
    // for the first.
    --TheWaitedFor().waiting;
}
