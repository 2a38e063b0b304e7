#include "imaging/budget/ProgramsLedger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "imaging/AbortTester.h"

namespace programs_ledger {

namespace {

// One program's line: what it holds reserved, what of that it had not
// mapped when it last wrote, and its anonymous resident bytes then. What it
// maps since comes out of the unspent part: its resident set grows by what
// it maps (a render maps what it reserved, and its measure counted what the
// process held before). Its own buffers given back and mapped again are
// taken as unspent until then, and what it frees shrinks nothing: the share
// is overstated rather than under.
struct Entry {
    long pid = 0;
    unsigned long long started = 0;
    std::size_t reserved = 0;
    std::size_t unspent = 0;
    std::size_t resident = 0;
};

// The file holds a line a program: a few of them.
constexpr std::size_t kLedgerBytesAtMost = std::size_t{64} << 10;

std::string FileText(std::string const& path) {
    std::ifstream file(path);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    return text.str();
}

// The process's start, in clock ticks since the machine's, which tells it
// from a later one given its pid; none where it runs no more (one ended but
// not yet waited for by its parent holds no memory).
std::optional<unsigned long long> StartOf(long pid) {
    std::string const stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    // Its name, in brackets, may hold spaces and brackets of its own.
    std::size_t const named = stat.rfind(')');
    if (named == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(named + 1));
    std::string state;
    // The state is the third field, the start the twenty-second.
    if (!(fields >> state) || state == "Z" || state == "X") return std::nullopt;
    std::string field;
    for (int i = 4; i < 22; ++i) fields >> field;
    unsigned long long started = 0;
    if (!(fields >> started)) return std::nullopt;
    return started;
}

// Its resident bytes but those of files and shared memory.
std::optional<std::size_t> AnonymousResidentOf(long pid) {
    std::istringstream statm(FileText("/proc/" + std::to_string(pid) + "/statm"));
    std::size_t size = 0, resident = 0, shared = 0;
    if (!(statm >> size >> resident >> shared)) return std::nullopt;
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    return (resident > shared ? resident - shared : 0) * page;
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

// A line of the file read strictly: five unsigned figures, a pid above 0,
// the bytes clamped to the machine's memory; none where it is otherwise.
std::optional<Entry> Parsed(std::string const& line) {
    char const* at = line.data();
    char const* const end = line.data() + line.size();
    auto const figure = [&](auto& value) {
        if (at != line.data()) {
            if (at == end || *at != ' ') return false;
            ++at;
        }
        auto const [past, fault] = std::from_chars(at, end, value);
        at = past;
        return fault == std::errc();
    };
    Entry entry;
    if (!figure(entry.pid) || !figure(entry.started) || !figure(entry.reserved) ||
        !figure(entry.unspent) || !figure(entry.resident) || at != end || entry.pid <= 0) {
        return std::nullopt;
    }
    std::size_t const physical = PhysicalMemory();
    entry.reserved = std::min(entry.reserved, physical);
    entry.unspent = std::min(entry.unspent, entry.reserved);
    entry.resident = std::min(entry.resident, physical);
    return entry;
}

// What of an entry's reservation is unmapped now, its process's resident
// set `resident` bytes.
std::size_t UnspentNow(Entry const& entry, std::size_t resident) {
    std::size_t const grown = resident > entry.resident ? resident - entry.resident : 0;
    return entry.unspent - std::min(entry.unspent, grown);
}

// The file opened, or -1 where it cannot be made or is not the user's own
// plain file (another user's, or a link or a pipe someone put in its place,
// which would leave a program waiting on it).
int OpenOwnLedger() {
    int const descriptor =
        ::open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0) return -1;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid()) {
        return descriptor;
    }
    ::close(descriptor);
    return -1;
}

// The byte whose lock guards the entries, and the one whose lock is a
// program's turn: apart, so that one thread holds both. Locks of the open
// file rather than flock, which NFS and CIFS make one lock of the whole
// file, or POSIX locks of the process, which one thread's two opens share.
constexpr off_t kEntriesAt = 0;
constexpr off_t kTurnAt = off_t{1} << 30;

// How long a program waits for the entries, and for its turn, before it
// goes on unshared: one stopped or hung holding them freezes no other.
constexpr std::chrono::milliseconds kEntriesWaitedAtMost{2000};
constexpr std::chrono::milliseconds kTurnWaitedAtMost{5000};

// How often a waiting program tries the lock again, hearing its cancel.
constexpr std::chrono::milliseconds kLockTriedEvery{5};

// Whether the lock of the byte `at` of the file was taken within `atMost`;
// throws RenderAbortException where `abort` says so meanwhile.
bool LockedWithin(int descriptor, off_t at, std::chrono::milliseconds atMost,
                  AbortTester const* abort) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    auto const until = std::chrono::steady_clock::now() + atMost;
    while (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (abort) abort->TestThrow();
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kLockTriedEvery);
    }
    return true;
}

// The file, locked for this process alone while it lives; not open where it
// cannot be made, is not the user's own or stays locked by another.
class LockedLedger {
public:
    LockedLedger() : descriptor(OpenOwnLedger()) {
        if (descriptor >= 0 && !LockedWithin(descriptor, kEntriesAt, kEntriesWaitedAtMost, nullptr))
            Close();
    }
    ~LockedLedger() { Close(); }
    LockedLedger(LockedLedger const&) = delete;
    LockedLedger& operator=(LockedLedger const&) = delete;

    bool IsOpen() const { return descriptor >= 0; }

    // The entries of processes that still run, read whole.
    std::vector<Entry> Living() const {
        std::string text(kLedgerBytesAtMost, '\0');
        ssize_t const read = ::pread(descriptor, text.data(), text.size(), 0);
        text.resize(read > 0 ? std::size_t(read) : 0);
        std::vector<Entry> entries;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::optional<Entry> const entry = Parsed(line);
            if (entry && StartOf(entry->pid) == entry->started) entries.push_back(*entry);
        }
        return entries;
    }

    void Write(std::vector<Entry> const& entries) {
        std::string text;
        for (Entry const& e : entries) {
            text += std::to_string(e.pid) + ' ' + std::to_string(e.started) + ' ' +
                    std::to_string(e.reserved) + ' ' + std::to_string(e.unspent) + ' ' +
                    std::to_string(e.resident) + '\n';
        }
        // Written over the old and cut to its length after, so that a write
        // cut short leaves the old entries rather than none.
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

}  // namespace

Turn::Turn(AbortTester const* abort) {
    descriptor = OpenOwnLedger();
    if (descriptor < 0) return;
    bool turned = false;
    try {
        turned = LockedWithin(descriptor, kTurnAt, kTurnWaitedAtMost, abort);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    if (turned) return;
    ::close(descriptor);
    descriptor = -1;
}

Turn::~Turn() {
    // Closing the file lets the lock go.
    if (descriptor >= 0) ::close(descriptor);
}

std::string Path() {
    char const* const runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/velmo-memory.ledger";
    // The temporary folder is every user's: the name tells whose it is.
    char const* const temporary = std::getenv("TMPDIR");
    std::string const folder = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return folder + "/velmo-memory-" + std::to_string(::geteuid()) + ".ledger";
}

void Publish(std::size_t reserved) {
    long const pid = ::getpid();
    std::optional<unsigned long long> const started = StartOf(pid);
    LockedLedger ledger;
    if (!started || !ledger.IsOpen()) return;
    std::vector<Entry> entries = ledger.Living();
    auto const own =
        std::find_if(entries.begin(), entries.end(), [&](Entry const& e) { return e.pid == pid; });
    Entry entry{pid, *started, 0, 0, 0};
    if (own != entries.end()) {
        entry = *own;
        entries.erase(own);
    }
    std::size_t const resident = AnonymousResidentOf(pid).value_or(entry.resident);
    std::size_t unspent = UnspentNow(entry, resident);
    // A new reservation is all unspent; one given back takes its unspent
    // part with it, which is not known apart from the others': what is left
    // stays unspent as far as the reservations left reach.
    if (reserved > entry.reserved) unspent = SaturatingSum(unspent, reserved - entry.reserved);
    entry.reserved = reserved;
    entry.unspent = std::min(unspent, reserved);
    entry.resident = resident;
    if (reserved > 0) entries.push_back(entry);
    ledger.Write(entries);
}

std::size_t ReservedByOthers() {
    long const pid = ::getpid();
    LockedLedger ledger;
    if (!ledger.IsOpen()) return 0;
    std::vector<Entry> const entries = ledger.Living();
    std::size_t unspent = 0;
    for (Entry const& entry : entries) {
        if (entry.pid == pid) continue;
        std::optional<std::size_t> const resident = AnonymousResidentOf(entry.pid);
        if (resident) unspent = SaturatingSum(unspent, UnspentNow(entry, *resident));
    }
    // The entries of processes that ended go.
    ledger.Write(entries);
    return std::min(unspent, PhysicalMemory());
}

}  // namespace programs_ledger
