// What the programs' ledger trusts, and how long it waits: another program
// counts only while it is a Velmo program that runs and renews its entry,
// once whatever the file holds; a lock held for good costs a render one
// wait; a file that is no ledger of the program's is neither read nor
// written; a render waits for another program a bounded time and names it
// when refused. The other program is the tests' peer
// (support/peer/ProgramsPeer.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "framework/ProgressText.h"
#include "framework/RenderContext.h"
#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/OtherProgramsWaitedFor.h"
#include "imaging/budget/ProgramsLedger.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/SettlingBesidePrograms.h"
#include "support/ProgramsPeer.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::Peer;
using velmo::test::PeerCancel;
using velmo::test::Settling;
using velmo::test::WaitUntil;

using velmo::test::kMiB;

QByteArray const kHeading = "velmo memory ledger 2 1\n";

std::uint64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
}

QByteArray LedgerText() {
    QFile file(QString::fromStdString(programs_ledger::Path()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's text made `text`, the file kept.
bool WriteLedger(QByteArray const& text) {
    QFile file(QString::fromStdString(programs_ledger::Path()));
    return file.open(QIODevice::ReadWrite) && file.resize(0) && file.write(text) == text.size() &&
           file.flush();
}

// A process's start, as its entry names it.
QByteArray StartOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray const stat = file.readAll();
    QList<QByteArray> const fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// A line of the ledger as a program writes it, all its reservation unspent.
QByteArray Line(qint64 pid, std::size_t reserved, std::uint64_t renewed = NowMs()) {
    return QByteArray::number(pid) + ' ' + StartOf(pid) + ' ' +
           QByteArray::number(qulonglong(reserved)) + ' ' +
           QByteArray::number(qulonglong(reserved)) + " 0 " +
           QByteArray::number(qulonglong(renewed)) + " 1\n";
}

bool HasLineOf(qint64 pid) {
    return LedgerText().contains('\n' + QByteArray::number(pid) + ' ');
}

// Whether the process is stopped now, as the ledger reads it.
bool Stopped(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    QByteArray const text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "T";
}

// Takes the lock of the ledger's entries (its first byte) through `file`,
// once this program's own renewal lets go of it; whether it was taken.
bool HoldEntries(int file) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    return WaitUntil([&] { return ::fcntl(file, F_OFD_SETLK, &lock) == 0; });
}

// Whether a render settling `bytes` beside the other programs is refused,
// in words that hold `told`.
::testing::AssertionResult RefusedTelling(std::size_t bytes, QString const& told) {
    Settling settling(bytes);
    if (!WaitUntil([&] { return settling.done.load(); })) {
        return ::testing::AssertionFailure() << "still settling";
    }
    if (!settling.refused) return ::testing::AssertionFailure() << "not refused";
    if (!settling.words.contains(told)) {
        return ::testing::AssertionFailure() << settling.words.toStdString();
    }
    return ::testing::AssertionSuccess();
}

class OtherProgramsTrusted : public ::testing::Test {
protected:
    // Starts `peer`, another program that holds 600 MiB reserved (629 MB, as
    // words tell it): whether it is ready.
    ::testing::AssertionResult StartPeer() {
        peer.emplace(QStringList{"reserve", QString::number(600 * kMiB)});
        if (peer->Ready()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << peer->Told().toStdString();
    }

    BlockRoomStandIn const machine{&velmo::test::SettlingMachine};
    std::optional<Peer> peer;

    static bool Waiting() { return MemoryLedger::OfTheProcess().Waiting() == 1; }
};

// A program stopped (Ctrl-Z, a debugger) holds nothing while it is stopped:
// a render waiting beside its reservation goes on as it stops, and the
// reservation counts again once it runs.
TEST_F(OtherProgramsTrusted, AStoppedProgramHoldsNothingWhileStopped) {
    ASSERT_TRUE(StartPeer());
    Settling settling(700 * kMiB);
    ASSERT_TRUE(WaitUntil(&Waiting));
    peer->Stop();
    ASSERT_TRUE(WaitUntil([&] { return Stopped(peer->Pid()); }));
    // From the first reading that finds it stopped, not once its entry goes
    // unrenewed, which would free the render too.
    ASSERT_EQ(programs_ledger::ReadOthers().unspent, 0u);
    ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
    EXPECT_FALSE(settling.refused);
    EXPECT_EQ(settling.reserved, 700 * kMiB);
    EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
    peer->Continue();
    EXPECT_TRUE(WaitUntil([] { return programs_ledger::ReadOthers().unspent >= 590 * kMiB; }));
}

// A render that fits only once another program lets go of what it reserved
// and mapped already (the machine's measure holds it mapped) waits for it,
// never refused for room it would have then, and goes on once it is given
// back.
TEST(OtherProgramsMapped, ARenderWaitsForWhatAnotherProgramMappedOfItsReservation) {
    static constexpr std::size_t kMapped = 600 * kMiB;
    // Each run's own, so that the test holds when run again in one process.
    std::atomic<bool> mapped{true};
    BlockRoomStandIn const machine([&mapped](std::size_t aside, std::size_t reserved) {
        std::optional<MemoryRoom> room = velmo::test::SettlingMachine(aside, reserved);
        if (mapped) room->bytes -= std::min(room->bytes, kMapped);
        return room;
    });
    Peer peer({"map", QString::number(kMapped)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    Settling settling(700 * kMiB);
    ASSERT_TRUE(WaitUntil([] { return MemoryLedger::OfTheProcess().Waiting() == 1; }));
    EXPECT_FALSE(settling.done);
    mapped = false;
    ASSERT_TRUE(peer.Release());
    ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
    EXPECT_FALSE(settling.refused) << settling.words.toStdString();
    EXPECT_EQ(settling.reserved, 700 * kMiB);
}

// A program renews its entry while it holds a reservation; one that does
// not (hung whole) holds nothing once its entry is older than the bound,
// and its line goes.
TEST_F(OtherProgramsTrusted, AProgramThatDoesNotRenewHoldsNothing) {
    {
        Peer renewing({"reserve", QString::number(kMiB)});
        ASSERT_TRUE(renewing.Ready()) << renewing.Told().toStdString();
        QByteArray const first = LedgerText();
        EXPECT_TRUE(WaitUntil([&] { return LedgerText() != first; })) << first.toStdString();
        EXPECT_TRUE(HasLineOf(renewing.Pid()));
    }
    Peer peer({"unrenewed", QString::number(600 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    ASSERT_GE(programs_ledger::ReadOthers().unspent, 590 * kMiB);
    ASSERT_TRUE(WriteLedger(kHeading + Line(peer.Pid(), 600 * kMiB, NowMs() - 11000) + "end\n"));
    Settling settling(700 * kMiB);
    ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
    EXPECT_FALSE(settling.refused);
    EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
    EXPECT_FALSE(HasLineOf(peer.Pid())) << LedgerText().toStdString();
}

// A line naming a living process that is no Velmo program holding a
// reservation (the machine's first process, or any other of the user's),
// however fresh its figures, counts for nothing, and goes.
TEST_F(OtherProgramsTrusted, ALineOfAProcessThatIsNoVelmoProgramCountsForNothing) {
    velmo::test::Spawned sleeper({"sleep", "600"});
    // It sleeps on whatever its input does, however the test ends.
    auto const killed = qScopeGuard([&] { sleeper.Kill(); });
    ASSERT_GT(sleeper.Pid(), 0);
    programs_ledger::ReadOthers().unspent;
    for (qint64 const pid : {qint64{1}, sleeper.Pid()}) {
        SCOPED_TRACE(pid);
        ASSERT_FALSE(StartOf(pid).isEmpty());
        ASSERT_TRUE(WriteLedger(kHeading + Line(pid, std::size_t{1} << 40) + "end\n"));
        Settling settling(700 * kMiB);
        // Done without waiting: the line counts for nothing from the first
        // reading, not once it goes unrenewed, which would free the render too.
        ASSERT_TRUE(WaitUntil([&] { return settling.done.load() || Waiting(); }));
        ASSERT_TRUE(settling.done) << "waiting beside the line";
        EXPECT_FALSE(settling.refused);
        EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
        EXPECT_FALSE(HasLineOf(pid)) << LedgerText().toStdString();
    }
}

// A program's first line is its entry, whatever follows: duplicates, the
// old lines a write cut before its file was cut to length left past its
// end, or a write cut short left after its text. The program's own
// publishing leaves one line of it.
TEST(ProgramsLedgerLines, OneEntryAProgramWhateverTheFileHolds) {
    Peer peer({"unrenewed", QString::number(100 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    Peer second({"unrenewed", QString::number(kMiB)});
    ASSERT_TRUE(second.Ready()) << second.Told().toStdString();
    qint64 const pid = peer.Pid();
    struct Case {
        char const* what;
        QByteArray text;
    };
    for (Case const& c : {
             Case{"duplicates", kHeading + Line(pid, 100 * kMiB) + Line(pid, 300 * kMiB) + "end\n"},
             Case{"old lines past the end", kHeading + Line(pid, 100 * kMiB) + "end\n" +
                                                Line(pid, 300 * kMiB) + Line(pid, 200 * kMiB) +
                                                "end\n"},
             Case{"old lines after a short write",
                  kHeading + Line(pid, 100 * kMiB) + Line(pid, 200 * kMiB)},
             Case{"another program's old line past the end",
                  kHeading + Line(pid, 100 * kMiB) + "end\n" + Line(second.Pid(), 300 * kMiB)},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteLedger(c.text));
        programs_ledger::Others const others = programs_ledger::ReadOthers();
        EXPECT_EQ(others.reserved, 100 * kMiB);
        EXPECT_LE(others.unspent, 100 * kMiB);
    }
    qint64 const own = ::getpid();
    ASSERT_TRUE(WriteLedger(kHeading + Line(own, 300 * kMiB) + Line(own, 200 * kMiB) +
                            Line(pid, 100 * kMiB) + "end\n"));
    programs_ledger::Publish(0);
    EXPECT_FALSE(HasLineOf(own)) << LedgerText().toStdString();
    EXPECT_TRUE(HasLineOf(pid));
}

// Figures in the ledger that no program wrote (cut, negative, beyond the
// machine) are read strictly: a line that is not seven plain figures counts
// for nothing, one beyond the machine for its memory at most.
TEST(ProgramsLedgerLines, OfFiguresNoProgramWrote) {
    Peer peer({"unrenewed", QString::number(kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    QByteArray const peerIs = QByteArray::number(peer.Pid()) + ' ' + StartOf(peer.Pid()) + ' ';
    // Renewed as the test writes them, however long it took to get there.
    auto const fresh = [] { return ' ' + QByteArray::number(qulonglong(NowMs())) + " 1\n"; };
    std::size_t const machine =
        std::size_t(::sysconf(_SC_PHYS_PAGES)) * std::size_t(::sysconf(_SC_PAGESIZE));
    QByteArray const beyond = QByteArray::number(qulonglong(-1));
    struct Case {
        QByteArray line;
        std::size_t reserved;
    };
    for (Case const& c : {
             Case{peerIs + "-1 -1 0" + fresh(), 0},
             Case{peerIs + "1x 1 0" + fresh(), 0},
             Case{peerIs + "1 1" + fresh(), 0},
             Case{peerIs + beyond + "0 " + beyond + " 0" + fresh(), 0},
             Case{peerIs + beyond + ' ' + beyond + " 0" + fresh(), machine},
         }) {
        SCOPED_TRACE(c.line.toStdString());
        ASSERT_TRUE(WriteLedger(kHeading + c.line + "end\n"));
        programs_ledger::Others const others = programs_ledger::ReadOthers();
        EXPECT_EQ(others.reserved, c.reserved);
        EXPECT_LE(others.unspent, c.reserved);
    }
    // Two programs' figures, each half what a count holds, add up to the
    // machine's memory, never round to little.
    Peer second({"unrenewed", QString::number(kMiB)});
    ASSERT_TRUE(second.Ready()) << second.Told().toStdString();
    QByteArray const half = QByteArray::number(qulonglong(1) << 63);
    QByteArray const halves = ' ' + half + ' ' + half + " 0" + fresh();
    ASSERT_TRUE(WriteLedger(kHeading + peerIs.chopped(1) + halves +
                            QByteArray::number(second.Pid()) + ' ' + StartOf(second.Pid()) +
                            halves + "end\n"));
    programs_ledger::Others const both = programs_ledger::ReadOthers();
    EXPECT_EQ(both.reserved, machine);
    EXPECT_EQ(both.unspent, machine);
}

// A line of the form written tells what its program's renders mapped of
// their reservation, and the rest counts unspent however its resident set
// grew; one of the form before, which a program of an earlier release
// wrote, counts as it did: what the resident set grew by is spent.
TEST(ProgramsLedgerLines, OfTheFormWrittenAndTheOneBefore) {
    Peer peer({"unrenewed", QString::number(kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    // Figures as a program writes them, its resident set then none: what
    // it holds now is all grown since.
    QByteArray const figures = QByteArray::number(peer.Pid()) + ' ' + StartOf(peer.Pid()) + ' ' +
                               QByteArray::number(qulonglong(64 * kMiB)) + ' ' +
                               QByteArray::number(qulonglong(64 * kMiB)) + " 0 " +
                               QByteArray::number(qulonglong(NowMs())) + " 1";
    struct Case {
        char const* what;
        QByteArray text;
        std::size_t unspentAtLeast;
        std::size_t unspentBelow;
    };
    for (Case const& c : {
             Case{"none mapped", "velmo memory ledger 3 1\n" + figures + " 0\nend\n", 64 * kMiB,
                  64 * kMiB + 1},
             Case{"half mapped",
                  "velmo memory ledger 3 1\n" + figures + ' ' +
                      QByteArray::number(qulonglong(32 * kMiB)) + "\nend\n",
                  32 * kMiB, 64 * kMiB},
             Case{"the form before", "velmo memory ledger 2 1\n" + figures + "\nend\n", 0,
                  64 * kMiB},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteLedger(c.text));
        programs_ledger::Others const others = programs_ledger::ReadOthers();
        EXPECT_EQ(others.reserved, 64 * kMiB);
        EXPECT_GE(others.unspent, c.unspentAtLeast);
        EXPECT_LT(others.unspent, c.unspentBelow);
    }
}

// Another holding the ledger's lock for good (a program stopped in it; here
// a second opening of the file in the test) costs one bounded wait: then
// every call goes on unshared at once, until the lock is free again. A
// render's wait for it hears the render's cancel.
TEST(ProgramsLedgerLock, AHeldLockCostsOneWaitThenNothingUntilFree) {
    Peer peer({"reserve", QString::number(600 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    ASSERT_GE(programs_ledger::ReadOthers().unspent, 590 * kMiB);
    int const other = ::open(programs_ledger::Path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0) << strerror(errno);
    ASSERT_TRUE(HoldEntries(other)) << strerror(errno);
    PeerCancel cancel;
    cancel.cancelled = true;
    EXPECT_THROW(programs_ledger::ReadOthers(&cancel), RenderAbortException);
    std::atomic<bool> done{false};
    std::thread calls([&] {
        EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
        // Once waited, none waits: publishing and reading, in a turn whose
        // render is cancelled, go on unshared rather than hear the cancel,
        // which only a wait for the lock would.
        for (int i = 0; i < 3; ++i) {
            programs_ledger::Turn const turn(&cancel);
            EXPECT_NO_THROW(programs_ledger::Publish(64 * kMiB));
            EXPECT_NO_THROW(EXPECT_EQ(programs_ledger::ReadOthers(&cancel).unspent, 0u));
            EXPECT_NO_THROW(programs_ledger::Publish(0));
        }
        done = true;
    });
    bool const returned = WaitUntil([&] { return done.load(); });
    ::close(other);
    calls.join();
    EXPECT_TRUE(returned);
    EXPECT_GE(programs_ledger::ReadOthers().unspent, 590 * kMiB);
}

// A release, outside any render's turn, never waits for the file: where
// another holds it, the release is done at once and leaves its entry to the
// renewal, which writes it once the file is free. It spends no wait of the
// program's: a render's publishing right after still waits for the file,
// hearing its cancel, rather than going on unshared.
TEST(ProgramsLedgerLock, AReleaseNeverWaitsForTheFile) {
    programs_ledger::Publish(64 * kMiB);
    ASSERT_TRUE(HasLineOf(::getpid())) << LedgerText().toStdString();
    int const other = ::open(programs_ledger::Path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0) << strerror(errno);
    ASSERT_TRUE(HoldEntries(other)) << strerror(errno);
    programs_ledger::Publish(0);
    EXPECT_TRUE(HasLineOf(::getpid()));
    PeerCancel cancel;
    cancel.cancelled = true;
    {
        programs_ledger::Turn const turn(&cancel);
        EXPECT_THROW(programs_ledger::Publish(0), RenderAbortException);
    }
    ::close(other);
    EXPECT_TRUE(WaitUntil([] { return !HasLineOf(::getpid()); })) << LedgerText().toStdString();
}

// A program that lets go of all it reserved tells it lives no more whether
// its entry is written or not: where the file stays locked as it lets go,
// the entry it could not take out counts for nothing at once, rather than
// until it goes unrenewed.
TEST(ProgramsLedgerLock, AProgramThatHoldsNothingIsPresentNoMoreThoughItsEntryStays) {
    // The byte whose lock tells that a program lives, one a pid from here.
    constexpr off_t kPresentFrom = off_t{1} << 31;
    programs_ledger::Publish(64 * kMiB);
    int const other = ::open(programs_ledger::Path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0) << strerror(errno);
    auto const present = [&] {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kPresentFrom + off_t(::getpid());
        lock.l_len = 1;
        return ::fcntl(other, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    };
    EXPECT_TRUE(present());
    ASSERT_TRUE(HoldEntries(other)) << strerror(errno);
    programs_ledger::Publish(0);
    EXPECT_TRUE(HasLineOf(::getpid()));
    EXPECT_FALSE(present());
    ::close(other);
}

// A file of the user's in the ledger's place that is no ledger of the
// program's (another name of it, a mode other than the user's alone, or
// other text) is neither read nor written: nothing is shared, and the file
// is as it was.
TEST(ProgramsLedgerFile, AFileThatIsNoLedgerIsLeftAsItWas) {
    std::string const path = programs_ledger::Path();
    std::string const elsewhere = path + ".precious";
    QByteArray const precious = "a file of the user's\n";
    struct Case {
        char const* what;
        bool linked;
        mode_t mode;
        QByteArray text;
    };
    for (Case const& c : {Case{"another name of a file", true, 0600, precious},
                          Case{"another name of a file with a ledger's text", true, 0600,
                               kHeading + Line(::getppid(), kMiB) + "end\n"},
                          Case{"another mode", false, 0644, precious},
                          Case{"another mode, a ledger's text", false, 0640,
                               kHeading + Line(::getppid(), kMiB) + "end\n"},
                          Case{"other text", false, 0600, precious},
                          Case{"a ledger of a later form", false, 0600,
                               "velmo memory ledger 4 1\n" + Line(::getppid(), kMiB) + "end\n"}}) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        ::unlink(elsewhere.c_str());
        std::string const made = c.linked ? elsewhere : path;
        int const file = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0) << strerror(errno);
        ASSERT_EQ(::write(file, c.text.data(), c.text.size()), c.text.size());
        ASSERT_EQ(::fchmod(file, c.mode), 0);
        ::close(file);
        if (c.linked) {
            ASSERT_EQ(::link(elsewhere.c_str(), path.c_str()), 0) << strerror(errno);
        }
        programs_ledger::Publish(64 * kMiB);
        EXPECT_EQ(programs_ledger::ReadOthers().unspent, 0u);
        programs_ledger::Publish(0);
        EXPECT_EQ(LedgerText(), c.text);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_nlink, c.linked ? 2u : 1u);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
    }
    ::unlink(path.c_str());
    ::unlink(elsewhere.c_str());
}

// A new ledger is the user's alone whatever the umask.
TEST(ProgramsLedgerFile, ANewLedgerIsTheUsersAlone) {
    std::string const path = programs_ledger::Path();
    ::unlink(path.c_str());
    mode_t const was = ::umask(0);
    programs_ledger::Publish(kMiB);
    programs_ledger::Publish(0);
    ::umask(was);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_TRUE(LedgerText().startsWith("velmo memory ledger 3 ")) << LedgerText().toStdString();
}

// A render waits for another program's reservation a bounded time, telling
// whom it waits for, then goes on with what the machine has; one refused
// while another program holds a reservation is told which holds it, and how
// much.
TEST_F(OtherProgramsTrusted, ARenderWaitsForAnotherProgramABoundedTimeAndNamesItWhenRefused) {
    ASSERT_TRUE(StartPeer());
    EXPECT_TRUE(RefusedTelling(
        1100 * kMiB,
        QStringLiteral("Another Velmo program (programs_peer, process %1) holds 629 MB")
            .arg(peer->Pid())));
    struct Bound {
        ~Bound() { WaitForOtherProgramsAtMost(kOtherProgramsWaitedForAtMost); }
    } const bound;
    EXPECT_FALSE(OtherProgramsWaitedFor());
    Settling settling(700 * kMiB);
    ASSERT_TRUE(WaitUntil(&Waiting));
    EXPECT_FALSE(settling.done);
    // The window tells whom it waits for.
    std::optional<programs_ledger::Others> const waitedFor = OtherProgramsWaitedFor();
    ASSERT_TRUE(waitedFor);
    EXPECT_EQ(waitedFor->pid, peer->Pid());
    EXPECT_EQ(waitedFor->name, "programs_peer");
    EXPECT_EQ(waitedFor->reserved, 600 * kMiB);
    // So does every progress told meanwhile, however often it is told.
    QString const waitingWords = QStringLiteral(
                                     "Waiting for another Velmo program (programs_peer, process "
                                     "%1), which holds 629 MB of the computer's memory.")
                                     .arg(peer->Pid());
    EXPECT_EQ(ProgressText(0.25, QStringLiteral("photo.jpg")),
              QStringLiteral("25% complete processing photo.jpg ") + waitingWords);
    WaitForOtherProgramsAtMost(std::chrono::milliseconds(0));
    ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
    EXPECT_FALSE(settling.refused);
    EXPECT_EQ(settling.reserved, 700 * kMiB);
    EXPECT_FALSE(OtherProgramsWaitedFor());
    EXPECT_EQ(ProgressText(1.0, QStringLiteral("photo.jpg")),
              QStringLiteral("100% complete processing photo.jpg"));
}

// The bound is the render's, not each block's: once a render waited for
// another program as long as it may, its next block goes on at once with
// what the machine has, however long the others may be waited for.
TEST_F(OtherProgramsTrusted, ARenderWaitsForAnotherProgramABoundedTimeInAllNotEachBlock) {
    ASSERT_TRUE(StartPeer());
    struct Bound {
        ~Bound() { WaitForOtherProgramsAtMost(kOtherProgramsWaitedForAtMost); }
    } const bound;
    RenderContext render;
    {
        Settling first(700 * kMiB, &render);
        ASSERT_TRUE(WaitUntil(&Waiting));
        WaitForOtherProgramsAtMost(std::chrono::milliseconds(0));
        ASSERT_TRUE(WaitUntil([&] { return first.done.load(); }));
        EXPECT_FALSE(first.refused);
    }
    // Far longer than the test waits: a block that waited anew would never
    // be done within it.
    WaitForOtherProgramsAtMost(std::chrono::hours(1));
    Settling next(700 * kMiB, &render);
    ASSERT_TRUE(WaitUntil([&] { return next.done.load(); }));
    EXPECT_FALSE(next.refused);
    EXPECT_EQ(next.reserved, 700 * kMiB);
}

// Other programs are named only where the machine's room, which they take,
// is what refuses: a limit of the process's own is none of theirs. The one
// named is told with its own figure; several, with what they hold together
// beside it.
TEST(OtherProgramsNamed, OnlyWhereTheMachinesRoomRefusesAndEachWithItsOwnFigure) {
    Peer peer({"reserve", QString::number(600 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    {
        BlockRoomStandIn const limit([](std::size_t, std::size_t) -> std::optional<MemoryRoom> {
            return MemoryRoom{500 * kMiB, MemoryRoom::Bound::kAddressSpace, 0, 0, 500 * kMiB};
        });
        Settling settling(700 * kMiB);
        ASSERT_TRUE(WaitUntil([&] { return settling.done.load(); }));
        EXPECT_TRUE(settling.refused);
        EXPECT_FALSE(settling.words.contains(QStringLiteral("Velmo program")))
            << settling.words.toStdString();
    }
    Peer second({"reserve", QString::number(300 * kMiB)});
    ASSERT_TRUE(second.Ready()) << second.Told().toStdString();
    BlockRoomStandIn const machine{&velmo::test::SettlingMachine};
    EXPECT_TRUE(RefusedTelling(
        1100 * kMiB,
        QStringLiteral("2 other Velmo programs hold 944 MB of the computer's memory, the most of "
                       "it, 629 MB, programs_peer (process %1).")
            .arg(peer.Pid())));
}

// A program stopped counts for nothing, but what it mapped stays: a render
// refused beside it names it and what it held, not the computer alone.
TEST_F(OtherProgramsTrusted, ARefusalNamesAStoppedProgramAndWhatItHeld) {
    ASSERT_TRUE(StartPeer());
    peer->Stop();
    ASSERT_TRUE(WaitUntil([] { return programs_ledger::ReadOthers().reserved == 0; }));
    EXPECT_TRUE(RefusedTelling(
        1100 * kMiB,
        QStringLiteral("Another Velmo program (programs_peer, process %1), stopped or not "
                       "responding, holds 629 MB of the computer's memory.")
            .arg(peer->Pid())));
}

// A turn that read while another program was stopped, its reservation
// counting for nothing, is overtaken where that program goes on before the
// turn publishes: the room it measured no longer holds.
TEST(ProgramsLedgerTurn, AProgramGoingOnFromStoppedOvertakesATurnThatReadMeanwhile) {
    Peer peer({"reserve", QString::number(600 * kMiB)});
    ASSERT_TRUE(peer.Ready()) << peer.Told().toStdString();
    peer.Stop();
    ASSERT_TRUE(WaitUntil([&] { return Stopped(peer.Pid()); }));
    {
        programs_ledger::Turn const turn(nullptr);
        EXPECT_EQ(programs_ledger::ReadOthers().reserved, 0u);
        peer.Continue();
        ASSERT_TRUE(WaitUntil([&] { return !Stopped(peer.Pid()); }));
        programs_ledger::Publish(64 * kMiB);
        EXPECT_TRUE(turn.Overtaken());
    }
    programs_ledger::Publish(0);
}

}  // namespace
