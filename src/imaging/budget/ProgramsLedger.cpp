#include "imaging/budget/ProgramsLedger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "imaging/AbortTester.h"
#include "imaging/budget/ProcessStates.h"
#include "imaging/budget/ProgramsLedgerRenewal.h"

namespace programs_ledger {

// Reaches a turn's reading and what its publishing found.
struct TurnAccess {
    static thread_local Turn* current;
    static AbortTester const* Abort(Turn const* turn) { return turn ? turn->abort : nullptr; }
    static void Read(Turn* turn, std::uint64_t version, std::vector<long> stopped) {
        turn->read = version;
        turn->stopped = std::move(stopped);
    }
    static bool SeenStopped(Turn const* turn, long pid) {
        return std::find(turn->stopped.begin(), turn->stopped.end(), pid) != turn->stopped.end();
    }
    static std::optional<std::uint64_t> ReadAt(Turn const* turn) { return turn->read; }
    static void Overtake(Turn* turn) { turn->overtaken = true; }
};

thread_local Turn* TurnAccess::current = nullptr;

namespace {

// One program's line: what it holds reserved, what of that it had not
// mapped when it last wrote, and its anonymous resident bytes then. What it
// maps since comes out of the unspent part: its resident set grows by what
// it maps (a render maps what it reserved, and its measure counted what the
// process held before). Its own buffers given back and mapped again are
// taken as unspent until then, and what it frees shrinks nothing: the share
// is overstated rather than under. With them, when it last renewed the line
// (milliseconds of the machine's clock since it started, which every process
// reads alike), the ledger's version at which its reservation last grew,
// and what its renders' own buffers had grown by of their reservations as it
// wrote: what else it maps, beside its reservations, spends none of them,
// though its resident set grows by it.
struct Entry {
    long pid = 0;
    unsigned long long started = 0;
    std::size_t reserved = 0;
    std::size_t unspent = 0;
    std::size_t resident = 0;
    std::uint64_t renewed = 0;
    std::uint64_t grown = 0;
    std::size_t mapped = 0;
    // Read, not written: its process is stopped now.
    bool stopped = false;
    std::string name;
};

// The file's first line, before its form and version: what tells a ledger
// from any other file of the user's, which is never written. Its lines are
// of the form written (kForm), or of the one before, whose lines lack what
// was mapped of the reservations and count as they did (by the resident set
// alone); a file of another form is no ledger of this program's. An earlier
// program finds none in a file of this form, and goes on unshared.
constexpr std::string_view kHeading = "velmo memory ledger ";
constexpr int kForm = 3;
constexpr int kFormBefore = 2;
// The line after the last entry: what a write cut short left past it is old.
constexpr std::string_view kEnd = "end";

// The file holds a line a program: a few of them.
constexpr std::size_t kLedgerBytesAtMost = std::size_t{64} << 10;

// How often a program holding a reservation renews its entry, and how long
// an entry counts unrenewed: a program hung or stopped whole holds nothing
// for long, a busy machine's late thread loses nothing.
constexpr std::chrono::milliseconds kRenewedEvery{1000};
constexpr std::uint64_t kRenewedWithinMs = 10000;

// The byte whose lock guards the entries, and those whose locks tell that a
// program lives, one a pid from kPresentFrom. Locks of the open file
// rather than flock, which NFS and CIFS make one lock of the whole file,
// or POSIX locks of the process, which one thread's two opens share.
constexpr off_t kEntriesAt = 0;
constexpr off_t kPresentFrom = off_t{1} << 31;
constexpr long kPidsBelow = long{1} << 30;

// How often a waiting program tries the lock again, hearing its cancel.
constexpr std::chrono::milliseconds kLockTriedEvery{5};

std::uint64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
}

// The machine's memory, which no entry's figures pass but a broken or
// foreign one's.
std::size_t PhysicalMemory() {
    long const pages = ::sysconf(_SC_PHYS_PAGES);
    long const page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return std::numeric_limits<std::size_t>::max();
    return std::size_t(pages) > std::numeric_limits<std::size_t>::max() / std::size_t(page)
               ? std::numeric_limits<std::size_t>::max()
               : std::size_t(pages) * std::size_t(page);
}

std::size_t SaturatingSum(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                           : a + b;
}

// Figures apart by one space from `at` to `end`, read strictly; false where
// the text is otherwise.
class Figures {
public:
    explicit Figures(std::string_view text) : at(text.data()), end(text.data() + text.size()) {}
    template <class Value>
    Figures& operator>>(Value& value) {
        if (!good) return *this;
        if (!first && (at == end || *at++ != ' ')) good = false;
        first = false;
        if (!good) return *this;
        auto const [past, fault] = std::from_chars(at, end, value);
        at = past;
        good = fault == std::errc();
        return *this;
    }
    bool Whole() const { return good && at == end; }

private:
    char const* at;
    char const* end;
    bool first = true;
    bool good = true;
};

// A line of the file of `form` read strictly: unsigned figures, seven or,
// in this form, eight, a pid above 0, the bytes clamped to the machine's
// memory; none where it is otherwise. A line of the form before counts all
// its reservation mapped, as far as its resident set grew.
std::optional<Entry> Parsed(std::string_view line, int form) {
    Entry entry;
    Figures figures(line);
    figures >> entry.pid >> entry.started >> entry.reserved >> entry.unspent >> entry.resident >>
        entry.renewed >> entry.grown;
    if (form == kForm) {
        figures >> entry.mapped;
    } else {
        entry.mapped = entry.reserved;
    }
    if (!figures.Whole() || entry.pid <= 0 || entry.pid >= kPidsBelow) return std::nullopt;
    std::size_t const physical = PhysicalMemory();
    entry.reserved = std::min(entry.reserved, physical);
    entry.unspent = std::min(entry.unspent, entry.reserved);
    entry.resident = std::min(entry.resident, physical);
    entry.mapped = std::min(entry.mapped, entry.reserved);
    return entry;
}

// What of an entry's reservation its resident set, `resident` bytes now,
// has not grown by.
std::size_t UnspentByTheResidentSet(Entry const& entry, std::size_t resident) {
    std::size_t const grown = resident > entry.resident ? resident - entry.resident : 0;
    return entry.unspent - std::min(entry.unspent, grown);
}

// What of an entry's reservation is unmapped now, its resident set
// `resident` bytes: what its resident set has not grown by, and at least
// what its renders had not mapped of it as it last wrote. Neither bound
// alone holds: memory the program maps beside its reservations grows its
// resident set, and the pages of a buffer mapped are not resident until
// written.
std::size_t UnspentNow(Entry const& entry, std::size_t resident) {
    return std::max(UnspentByTheResidentSet(entry, resident), entry.reserved - entry.mapped);
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(Identity const&) const = default;
};

std::optional<Identity> IdentityOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

// The file opened where it is the user's own plain file, with one name and
// mode 0600 (made so where it is new), else -1: another user's, a link or a
// pipe put in its place (which would leave a program waiting on it), or a
// file of the user's linked there, which is no ledger to write.
int OpenOwnLedger() {
    std::string const path = Path();
    int const flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int descriptor = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (descriptor >= 0) {
        // Whatever the umask left of it.
        if (::fchmod(descriptor, 0600) == 0) return descriptor;
        ::close(descriptor);
        return -1;
    }
    if (errno != EEXIST) return -1;
    descriptor = ::open(path.c_str(), flags);
    if (descriptor < 0) return -1;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid() && status.st_nlink == 1 && (status.st_mode & 07777) == 0600) {
        return descriptor;
    }
    ::close(descriptor);
    return -1;
}

struct flock ByteLock(short type, off_t at) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return lock;
}

// What this process's renders have mapped of their reservations, read at
// each writing of its entry (MemoryLedger's; none: nothing).
std::atomic<std::size_t (*)()> spentReader{nullptr};

// Set where the program's last wait for the entries' lock ran out: until it
// finds the lock free, it only tries it and goes on unshared, so that one
// holding it for good costs a render no more than one wait.
std::atomic<bool> lockedOut{false};

// Whether the lock of the entries was taken: within kLockWaitedAtMostMs,
// or at once after a wait that ran out, or where the caller `waits` not, at
// once; throws RenderAbortException where `abort` says so meanwhile.
bool LockedEntries(int descriptor, AbortTester const* abort, bool waits) {
    struct flock lock = ByteLock(F_WRLCK, kEntriesAt);
    auto const until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitedAtMostMs);
    while (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (lockedOut.load() || !waits) return false;
        if (abort) abort->TestThrow();
        if (std::chrono::steady_clock::now() >= until) {
            lockedOut = true;
            return false;
        }
        std::this_thread::sleep_for(kLockTriedEvery);
    }
    lockedOut = false;
    return true;
}

// Takes `writer`, hearing `abort` (where given) meanwhile: tried again and
// again, as a timed wait on a mutex is a call the thread checkers do not
// follow.
void TakeHearing(std::unique_lock<std::mutex>& writer, AbortTester const* abort) {
    if (!abort) {
        writer.lock();
        return;
    }
    while (!writer.try_lock()) {
        abort->TestThrow();
        std::this_thread::sleep_for(kLockTriedEvery);
    }
}

// Whether the process `pid` holds its lock of presence in the file.
bool PresentIn(int descriptor, long pid) {
    struct flock lock = ByteLock(F_WRLCK, kPresentFrom + off_t(pid));
    return ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// What the file holds, read whole: its version, and the entries that count
// or may (stopped ones), one a pid.
struct Reading {
    std::uint64_t version = 0;
    std::vector<Entry> entries;
    // Lines dropped, which the next write leaves out.
    bool dropped = false;
    // Of those, the entries of Velmo programs that live but renewed them not
    // lately (hung): they count for nothing, but what they mapped stays.
    std::vector<Entry> unrenewed;
};

// The file, its entries locked for this process alone while it lives; not
// open where it cannot be made, is not the user's own ledger or stays locked
// by another.
class LockedLedger {
public:
    explicit LockedLedger(AbortTester const* abort, bool waits = true)
        : descriptor(OpenOwnLedger()) {
        try {
            if (descriptor >= 0 && !LockedEntries(descriptor, abort, waits)) Close();
        } catch (...) {
            Close();
            throw;
        }
    }
    ~LockedLedger() { Close(); }
    LockedLedger(LockedLedger const&) = delete;
    LockedLedger& operator=(LockedLedger const&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }

    // The entries of Velmo programs that still run, or are stopped, and
    // renewed lately; none, and the file closed, where it is no ledger or
    // cannot be read (what it holds unknown, it is not written either).
    Reading Read() {
        Reading reading;
        std::string text(kLedgerBytesAtMost, '\0');
        ssize_t read = -1;
        do {
            read = ::pread(descriptor, text.data(), text.size(), 0);
        } while (read < 0 && errno == EINTR);
        if (read < 0) {
            Close();
            return {};
        }
        text.resize(std::size_t(read));
        if (text.empty()) return reading;
        std::string_view rest = text;
        auto const line = [&] {
            std::size_t const ends = rest.find('\n');
            std::string_view const taken = rest.substr(0, ends);
            rest = ends == std::string_view::npos ? std::string_view() : rest.substr(ends + 1);
            return taken;
        };
        std::string_view const heading = line();
        Figures figures(heading.substr(std::min(heading.size(), kHeading.size())));
        int form = 0;
        figures >> form >> reading.version;
        if (!heading.starts_with(kHeading) || !figures.Whole() ||
            (form != kForm && form != kFormBefore)) {
            Close();
            return {};
        }
        long const own = ::getpid();
        std::uint64_t const now = NowMs();
        std::set<long> seen;
        while (!rest.empty()) {
            std::string_view const each = line();
            if (each == kEnd) break;
            std::optional<Entry> entry = Parsed(each, form);
            if (!entry || !seen.insert(entry->pid).second) {
                reading.dropped = true;
                continue;
            }
            std::optional<ProcessState> const process = StateOf(entry->pid);
            bool const lives = process && process->started == entry->started &&
                               (entry->pid == own || PresentIn(descriptor, entry->pid));
            bool const renewed =
                entry->pid == own || (entry->renewed <= now + kRenewedWithinMs &&
                                      now - std::min(now, entry->renewed) <= kRenewedWithinMs);
            if (lives) entry->name = process->name;
            if (!lives || !renewed) {
                reading.dropped = true;
                if (lives) reading.unrenewed.push_back(*entry);
                continue;
            }
            entry->stopped = process->state == 'T' || process->state == 't';
            reading.entries.push_back(*entry);
        }
        return reading;
    }

    void Write(std::uint64_t version, std::vector<Entry> const& entries) {
        std::string text =
            std::string(kHeading) + std::to_string(kForm) + ' ' + std::to_string(version) + '\n';
        for (Entry const& e : entries) {
            text += std::to_string(e.pid) + ' ' + std::to_string(e.started) + ' ' +
                    std::to_string(e.reserved) + ' ' + std::to_string(e.unspent) + ' ' +
                    std::to_string(e.resident) + ' ' + std::to_string(e.renewed) + ' ' +
                    std::to_string(e.grown) + ' ' + std::to_string(e.mapped) + '\n';
        }
        text += std::string(kEnd) + '\n';
        // Written over the old and cut to its length after, so that a write
        // cut short leaves the old entries rather than none, and a cut
        // missed leaves them past the end.
        std::size_t written = 0;
        while (written < text.size()) {
            ssize_t const done =
                ::pwrite(descriptor, text.data() + written, text.size() - written, off_t(written));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return;
            written += std::size_t(done);
        }
        while (::ftruncate(descriptor, off_t(written)) != 0 && errno == EINTR) {
        }
    }

private:
    void Close() {
        if (descriptor >= 0) ::close(descriptor);
        descriptor = -1;
    }

    int descriptor = -1;
};

// The lock that tells the others this program lives, on the file as it is
// now: held on an opening of its own while the program holds a reservation.
class Presence {
public:
    ~Presence() { LetGo(); }

    void HoldIn(int ledger) {
        std::optional<Identity> const file = IdentityOf(ledger);
        if (!file || (descriptor >= 0 && held == *file)) return;
        LetGo();
        descriptor = ::open(Path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) return;
        struct flock lock = ByteLock(F_WRLCK, kPresentFrom + off_t(::getpid()));
        if (IdentityOf(descriptor) != file || ::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
            LetGo();
            return;
        }
        held = *file;
    }
    void LetGo() {
        if (descriptor >= 0) ::close(descriptor);
        descriptor = -1;
    }

private:
    int descriptor = -1;
    Identity held;
};

// What this process told it holds last, written as it is told where the
// file can be taken, renewed every second while it holds any, and the lock
// that tells it lives.
class Publishing {
public:
    void Tell(std::size_t reserved) {
        std::lock_guard const guard(lock);
        told = reserved;
        ++toldAt;
        // Holding nothing, the program tells it lives no more at once,
        // whether its entry is written now or later: it then counts for
        // nothing.
        if (reserved == 0) presence.LetGo();
    }

    // Writes what was told last. A render's turn waits for the file
    // (hearing its cancel), anything else only takes it where it is free
    // at once, and leaves it else to the renewal, a second later: a release
    // never waits, nor keeps a render's publishing waiting behind it. A
    // reservation grown waits for the thread writing now, as a turn does:
    // left to it, it was written only after this returned (a photo's
    // decoding under way uncounted by the others, the program not present
    // yet), or a second later where it was told as that thread finished.
    void Publish(AbortTester const* abort) {
        Turn* const turn = TurnAccess::current;
        bool starts = false;
        bool grown = false;
        {
            std::lock_guard const guard(lock);
            starts = told > 0 && renews;
            grown = told > taken;
        }
        if (starts) renewal.Start();
        std::unique_lock writer(writing, std::defer_lock);
        if (turn) {
            // Another turn's writing may wait for the file as long as its
            // own render allows.
            TakeHearing(writer, TurnAccess::Abort(turn));
        } else if (grown) {
            TakeHearing(writer, abort);
        } else if (!writer.try_lock()) {
            // The one writing now writes what was told after it read.
            return;
        }
        Write(turn);
    }

    void StopRenewing() {
        std::lock_guard const guard(lock);
        renews = false;
    }

    bool RenewalYetToStart() {
        {
            std::lock_guard const guard(lock);
            if (!renews) return false;
        }
        return !renewal.Started();
    }

private:
    void Renew() {
        bool renewed = false;
        {
            std::lock_guard const guard(lock);
            renewed = renews && (told > 0 || writtenAt != toldAt);
        }
        std::unique_lock writer(writing, std::try_to_lock);
        if (renewed && writer.owns_lock()) Write(nullptr);
    }

    // Under `writing`: what was told last, and again what is told
    // meanwhile, where the file is free at once.
    void Write(Turn* turn) {
        for (bool first = true;; first = false) {
            std::uint64_t at = 0;
            bool const written = WriteTold(first ? turn : nullptr, at);
            std::lock_guard const guard(lock);
            if (written) writtenAt = at;
            if (told == 0) presence.LetGo();
            if (!written || writtenAt == toldAt) return;
        }
    }

    // Whether what was told last (as of `at`) was written: within `turn`,
    // waiting for the file where it is held.
    bool WriteTold(Turn* turn, std::uint64_t& at) {
        {
            std::lock_guard const guard(lock);
            taken = told;
        }
        long const pid = ::getpid();
        std::optional<ProcessState> const process = StateOf(pid);
        LockedLedger ledger(TurnAccess::Abort(turn), turn != nullptr);
        if (!process || !ledger.IsOpen()) return false;
        Reading reading = ledger.Read();
        if (!ledger.IsOpen()) return false;
        std::size_t reserved = 0;
        {
            std::lock_guard const guard(lock);
            reserved = told;
            at = toldAt;
        }
        std::vector<Entry>& entries = reading.entries;
        auto const own = std::find_if(entries.begin(), entries.end(),
                                      [&](Entry const& e) { return e.pid == pid; });
        Entry entry;
        entry.pid = pid;
        entry.started = process->started;
        if (own != entries.end()) {
            entry = *own;
            entries.erase(own);
        }
        if (turn && TurnAccess::ReadAt(turn)) {
            for (Entry const& other : entries) {
                if (other.grown > *TurnAccess::ReadAt(turn) ||
                    (!other.stopped && TurnAccess::SeenStopped(turn, other.pid)))
                    TurnAccess::Overtake(turn);
            }
        }
        std::size_t const resident = AnonymousResidentOf(pid).value_or(entry.resident);
        std::size_t unspent = UnspentByTheResidentSet(entry, resident);
        // A new reservation is all unspent; one given back takes its unspent
        // part with it, which is not known apart from the others': what is
        // left stays unspent as far as the reservations left reach. A
        // reservation grown moves the version on, which tells a turn that
        // read before it that its measure no longer holds.
        std::uint64_t version = reading.version;
        if (reserved > entry.reserved) {
            unspent = SaturatingSum(unspent, reserved - entry.reserved);
            entry.grown = ++version;
        }
        entry.reserved = reserved;
        entry.unspent = std::min(unspent, reserved);
        entry.resident = resident;
        std::size_t (*const spent)() = spentReader.load();
        entry.mapped = std::min(spent ? spent() : 0, reserved);
        entry.renewed = NowMs();
        if (reserved > 0) {
            std::lock_guard const guard(lock);
            presence.HoldIn(ledger.Descriptor());
            entries.push_back(entry);
        }
        ledger.Write(version, entries);
        return true;
    }

    // Guards what follows but `writing` and `renewal`; taken within
    // `writing`, never before it.
    std::mutex lock;
    std::size_t told = 0;
    // How often it was told, and as of which telling it was written last.
    std::uint64_t toldAt = 0;
    std::uint64_t writtenAt = 0;
    // What was told as the last writing began, written or not: a figure
    // above it is one that writing may have missed.
    std::size_t taken = 0;
    bool renews = true;
    // Held while the file is written, so that the last written is the last
    // told.
    std::mutex writing;
    Presence presence;
    // Last, so that its thread ends before what it renews goes.
    Renewal renewal{kRenewedEvery, [this] { Renew(); }};
};

Publishing& ThePublishing() {
    static Publishing publishing;
    return publishing;
}

}  // namespace

Turn::Turn(AbortTester const* abort) : abort(abort), outer(TurnAccess::current) {
    TurnAccess::current = this;
}

Turn::~Turn() {
    TurnAccess::current = outer;
}

std::string Path() {
    char const* const runtime = std::getenv("XDG_RUNTIME_DIR");
    // Not the name an earlier release used: its files hold lines of another
    // form and no heading, so this release would only ever pass them by.
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/velmo-programs.ledger";
    // The temporary folder is every user's: the name tells whose it is, and
    // the file is used only where it is the user's own (OpenOwnLedger).
    char const* const temporary = std::getenv("TMPDIR");
    std::string const folder = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return folder + "/velmo-programs-" + std::to_string(::geteuid()) + ".ledger";
}

void Tell(std::size_t reserved) {
    ThePublishing().Tell(reserved);
}

void Publish() {
    ThePublishing().Publish(nullptr);
}

void PublishHearing(AbortTester const* abort) {
    ThePublishing().Publish(abort);
}

void Publish(std::size_t reserved) {
    Tell(reserved);
    Publish();
}

Others ReadOthers(AbortTester const* abort) {
    Turn* const turn = TurnAccess::current;
    long const pid = ::getpid();
    LockedLedger ledger(abort ? abort : TurnAccess::Abort(turn));
    if (!ledger.IsOpen()) return {};
    Reading const reading = ledger.Read();
    if (!ledger.IsOpen()) return {};
    Others others;
    std::size_t most = 0;
    // Stopped or hung, a program counts for nothing, but is named where a
    // render is refused: what it mapped may be what the render lacks.
    auto const idle = [&](Entry const& entry) {
        if (entry.pid == pid || entry.reserved <= others.idleHeld) return;
        others.idleName = entry.name;
        others.idlePid = entry.pid;
        others.idleHeld = std::min(entry.reserved, PhysicalMemory());
    };
    for (Entry const& entry : reading.unrenewed) idle(entry);
    for (Entry const& entry : reading.entries) {
        if (entry.stopped) idle(entry);
        if (entry.pid == pid || entry.stopped) continue;
        std::optional<std::size_t> const resident = AnonymousResidentOf(entry.pid);
        if (!resident) continue;
        others.unspent = SaturatingSum(others.unspent, UnspentNow(entry, *resident));
        others.mapped = SaturatingSum(others.mapped,
                                      entry.reserved - UnspentByTheResidentSet(entry, *resident));
        others.reserved = SaturatingSum(others.reserved, entry.reserved);
        if (entry.reserved == 0) continue;
        ++others.programs;
        if (entry.reserved > most) {
            most = entry.reserved;
            others.name = entry.name;
            others.pid = entry.pid;
            others.held = std::min(entry.reserved, PhysicalMemory());
        }
    }
    if (turn) {
        std::vector<long> stopped;
        for (Entry const& entry : reading.entries) {
            if (entry.stopped && entry.reserved > 0) stopped.push_back(entry.pid);
        }
        TurnAccess::Read(turn, reading.version, std::move(stopped));
    }
    // The entries of processes that ended, or are no Velmo programs, go.
    if (reading.dropped) ledger.Write(reading.version, reading.entries);
    std::size_t const physical = PhysicalMemory();
    others.unspent = std::min(others.unspent, physical);
    others.reserved = std::min(others.reserved, physical);
    others.mapped = std::min(others.mapped, others.reserved);
    return others;
}

bool RenewalYetToStart() {
    return ThePublishing().RenewalYetToStart();
}

void ReadSpentWith(std::size_t (*spent)()) {
    spentReader = spent;
}

void StopRenewingForTests() {
    ThePublishing().StopRenewing();
}

}  // namespace programs_ledger
