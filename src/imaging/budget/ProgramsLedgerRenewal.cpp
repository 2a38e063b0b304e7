#include "imaging/budget/ProgramsLedgerRenewal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <future>
#include <utility>

#include "imaging/budget/ThreadMemory.h"

namespace programs_ledger {

Renewal::Renewal(std::chrono::milliseconds every, std::function<void()> renew)
    : every(every), renew(std::move(renew)) {}

Renewal::~Renewal() {
    std::lock_guard const guard(lock);
    if (thread.joinable()) {
        ::eventfd_write(ended, 1);
        thread.join();
    }
    if (ended >= 0) ::close(ended);
}

void Renewal::Start() {
    std::lock_guard const guard(lock);
    if (thread.joinable()) return;
    if (ended < 0) ended = ::eventfd(0, EFD_CLOEXEC);
    if (ended < 0) return;
    // Where the address space has no room for another arena, the thread
    // shares one there is, as the pool's threads do.
    ShareArenasWhereNoneFits(1);
    std::promise<void> arenaTaken;
    std::future<void> const taken = arenaTaken.get_future();
    // The thread owns the promise: it may still be in it as this returns.
    thread = std::thread([this, arenaTaken = std::move(arenaTaken)]() mutable {
        // Kept through a volatile pointer: the compiler may leave out an
        // allocation that is freed unused.
        void* volatile first = std::malloc(1);
        std::free(first);
        arenaTaken.set_value();
        Run();
    });
    taken.wait();
}

bool Renewal::Started() {
    std::lock_guard const guard(lock);
    return thread.joinable();
}

void Renewal::Run() {
    for (;;) {
        pollfd wake{ended, POLLIN, 0};
        int const woken = ::poll(&wake, 1, int(every.count()));
        if (woken < 0 && errno == EINTR) continue;
        if (woken != 0) return;
        try {
            renew();
        } catch (...) {
            // Unrenewed, the entry goes: the others count this program's
            // memory as it maps it.
        }
    }
}

}  // namespace programs_ledger
