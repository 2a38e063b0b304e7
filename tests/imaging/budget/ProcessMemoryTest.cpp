#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include "imaging/Executor.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ThreadMemory.h"

// The room the process may take is the least the system's accounts leave
// it: the machine's available memory (less what it has mapped and is yet to
// write), the limits of its control group and the groups above it (the page
// cache they hold counted as room), and its own address-space and data
// limits (less what it has mapped and will map for its threads).
namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

MemoryAccounts Accounts() {
    MemoryAccounts accounts;
    accounts.meminfo =
        "MemTotal:       24000000 kB\nMemFree:         1000000 kB\n"
        "MemAvailable:    4194304 kB\nBuffers:           1000 kB\n";
    accounts.status =
        "Name:\tvelmo\nVmPeak:\t  900000 kB\nVmSize:\t  524288 kB\n"
        "VmData:\t  262144 kB\n";
    return accounts;
}

constexpr std::size_t kGibibyte = std::size_t{1} << 30;

// A group's accounts: its limit ("max" for none), what it holds, and its
// page cache of each kind.
GroupMemory Group(char const* max, std::size_t current, std::size_t activeFile = 0,
                  std::size_t inactiveFile = 0, std::size_t dirty = 0, std::size_t writeback = 0) {
    GroupMemory group{max, "max\n", std::to_string(current) + "\n", {}};
    group.stat = "anon 1000\nfile " + std::to_string(activeFile + inactiveFile + 4096) +
                 "\nshmem 4096\nfile_mapped 4096\nfile_dirty " + std::to_string(dirty) +
                 "\nfile_writeback " + std::to_string(writeback) + "\ninactive_anon 0\n" +
                 "active_anon 1000\ninactive_file " + std::to_string(inactiveFile) +
                 "\nactive_file " + std::to_string(activeFile) + "\nunevictable 0\n";
    return group;
}

struct RoomCase {
    char const* label;
    void (*change)(MemoryAccounts&);
    std::size_t untouched, reserved;
    std::size_t bytes;
    MemoryRoom::Bound bound;
    // The limit that bounds it, the group's or the process's own.
    std::size_t limit = 0;
};

void PrintTo(RoomCase const& c, std::ostream* os) {
    *os << c.label;
}

class Room : public testing::TestWithParam<RoomCase> {};

TEST_P(Room, IsTheLeastTheAccountsLeave) {
    RoomCase const& c = GetParam();
    MemoryAccounts accounts = Accounts();
    c.change(accounts);
    std::optional<MemoryRoom> const room = MemoryRoomIn(accounts, c.untouched, c.reserved);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->bytes, c.bytes);
    EXPECT_EQ(room->bound, c.bound);
    bool const group = c.bound == MemoryRoom::Bound::kGroup;
    bool const own =
        c.bound == MemoryRoom::Bound::kAddressSpace || c.bound == MemoryRoom::Bound::kData;
    EXPECT_EQ(room->groupLimit, group ? c.limit : 0);
    EXPECT_EQ(room->limit, own ? c.limit : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Room,
    testing::Values(
        RoomCase{"Available", [](MemoryAccounts&) {}, 0, 0, 4096 * kMebibyte,
                 MemoryRoom::Bound::kMachine},
        // Pixels mapped and not yet written come off the machine's room (and a
        // group's) alone.
        RoomCase{"LessWhatIsYetToBeWritten", [](MemoryAccounts&) {}, 96 * kMebibyte,
                 512 * kMebibyte, 4000 * kMebibyte, MemoryRoom::Bound::kMachine},
        RoomCase{"TheGroupsLimit",
                 [](MemoryAccounts& a) { a.groups = {Group("3221225472\n", kGibibyte)}; }, 0, 0,
                 2048 * kMebibyte, MemoryRoom::Bound::kGroup, 3 * kGibibyte},
        RoomCase{"NoGroupLimit", [](MemoryAccounts& a) { a.groups = {Group("max\n", kGibibyte)}; },
                 0, 0, 4096 * kMebibyte, MemoryRoom::Bound::kMachine},
        // The page cache the process's own reads charged to its
        // group is taken back before the group is refused
        // memory; what is yet to be written out is not.
        RoomCase{"TheGroupsFilePagesAreRoom",
                 [](MemoryAccounts& a) {
                     a.groups = {Group("3221225472\n", 2560 * kMebibyte, 512 * kMebibyte,
                                       512 * kMebibyte, 96 * kMebibyte, 32 * kMebibyte)};
                 },
                 0, 0, 1408 * kMebibyte, MemoryRoom::Bound::kGroup, 3 * kGibibyte},
        RoomCase{"PixelsYetToBeWrittenTakeTheGroupsMemory",
                 [](MemoryAccounts& a) {
                     a.groups = {Group("3221225472\n", 2560 * kMebibyte, 0, 1024 * kMebibyte)};
                 },
                 96 * kMebibyte, 0, 1440 * kMebibyte, MemoryRoom::Bound::kGroup, 3 * kGibibyte},
        RoomCase{"ABusyGroupHasNoRoom",
                 [](MemoryAccounts& a) {
                     a.groups = {Group("1073741824\n", 1200 * kMebibyte, 0, 64 * kMebibyte)};
                 },
                 0, 0, 0, MemoryRoom::Bound::kGroup, kGibibyte},
        RoomCase{"TheHighMarkOfAGroup",
                 [](MemoryAccounts& a) {
                     a.groups = {Group("3221225472\n", kGibibyte)};
                     a.groups[0].high = "2147483648\n";
                 },
                 0, 0, 1024 * kMebibyte, MemoryRoom::Bound::kGroup, 2 * kGibibyte},
        // A container's or a user's session's limit lies on a
        // group above the process's own.
        RoomCase{"ATighterGroupAbove",
                 [](MemoryAccounts& a) {
                     a.groups = {Group("max\n", 512 * kMebibyte),
                                 Group("2147483648\n", 1536 * kMebibyte, 0, 256 * kMebibyte),
                                 Group("max\n", 8 * kGibibyte), GroupMemory{}};
                 },
                 0, 0, 768 * kMebibyte, MemoryRoom::Bound::kGroup, 2 * kGibibyte},
        RoomCase{"TheAddressSpaceLimit",
                 [](MemoryAccounts& a) { a.addressSpaceLimit = 2048 * kMebibyte; }, 96 * kMebibyte,
                 256 * kMebibyte, 1280 * kMebibyte, MemoryRoom::Bound::kAddressSpace,
                 2048 * kMebibyte},
        RoomCase{"TheDataLimit", [](MemoryAccounts& a) { a.dataLimit = 1024 * kMebibyte; }, 0, 0,
                 768 * kMebibyte, MemoryRoom::Bound::kData, 1024 * kMebibyte},
        RoomCase{"ALimitAlreadyReached",
                 [](MemoryAccounts& a) { a.addressSpaceLimit = 256 * kMebibyte; }, 0, 0, 0,
                 MemoryRoom::Bound::kAddressSpace, 256 * kMebibyte},
        // What the threads would map passes the limit: the limit is kept
        // apart from what is held beyond it.
        RoomCase{"ALimitPassedByTheThreadsReserve",
                 [](MemoryAccounts& a) { a.addressSpaceLimit = 640 * kMebibyte; }, 0,
                 256 * kMebibyte, 0, MemoryRoom::Bound::kAddressSpace, 640 * kMebibyte}),
    [](testing::TestParamInfo<RoomCase> const& info) { return info.param.label; });

// The groups are read from the hierarchy where it is mounted, the process's
// own first, then each above it up to the top.
TEST(Room, IsReadFromTheProcesssGroupAndThoseAboveIt) {
    QTemporaryDir mount;
    ASSERT_TRUE(mount.isValid());
    for (QString const& group :
         {QString(), QStringLiteral("/user.slice"), QStringLiteral("/user.slice/app.scope")}) {
        ASSERT_TRUE(QDir().mkpath(mount.path() + group));
        QFile max(mount.path() + group + QStringLiteral("/memory.max"));
        ASSERT_TRUE(max.open(QIODevice::WriteOnly));
        max.write((group.isEmpty() ? QByteArray("top") : group.mid(1).toUtf8()) + '\n');
    }
    std::string const root = mount.path().toStdString();
    std::vector<GroupMemory> const groups =
        GroupMemoryOf("12:memory:/elsewhere\n0::/user.slice/app.scope\n", root);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].max, "user.slice/app.scope\n");
    EXPECT_EQ(groups[1].max, "user.slice\n");
    EXPECT_EQ(groups[2].max, "top\n");
    EXPECT_EQ(GroupMemoryOf("0::/\n", root).size(), 1u);
    // Only a group of version 2, within this view of the hierarchy.
    EXPECT_TRUE(GroupMemoryOf("4:memory:/user.slice\n", root).empty());
    EXPECT_TRUE(GroupMemoryOf("0::/../../etc\n", root).empty());
}

TEST(Room, IsUnknownWithoutAccounts) {
    EXPECT_FALSE(MemoryRoomIn(MemoryAccounts{}));
}

// This process's own accounts can be read, and leave it no more than the
// machine has.
TEST(Room, OfThisProcessIsWithinTheMachinesMemory) {
    MemoryAccounts const accounts = MemoryAccounts::OfThisProcess();
    if (accounts.meminfo.empty()) GTEST_SKIP() << "no /proc/meminfo";
    std::optional<MemoryRoom> const room = MemoryRoomIn(accounts);
    ASSERT_TRUE(room);
    EXPECT_GT(room->bytes, 0u);
    MemoryAccounts machineOnly;
    machineOnly.meminfo = accounts.meminfo;
    EXPECT_LE(room->bytes, MemoryRoomIn(machineOnly)->bytes + 64 * kMebibyte);
}

// A render's jobs run on the executor's pool: threads beyond its count map
// nothing, however many the render asks for or Qt's global pool has.
TEST(Room, IsReservedForTheThreadsOfThePoolJobsRunOn) {
    QThreadPool& pool = Executor::Pool();
    int const count = pool.maxThreadCount();
    pool.setMaxThreadCount(2);
    // What the programs ledger's renewal yet to start maps is no pool
    // thread's.
    ThreadAccounts besides = ThreadAccounts::OfThisProcess(1);
    besides.wanted = 0;
    std::size_t const beside = ReservedIn(besides);
    std::size_t const one = ReservedForThreads(1) - beside;
    EXPECT_EQ(ReservedForThreads(8), beside + 2 * one);
    EXPECT_EQ(ReservedForThreads(0), beside + one);
    pool.setMaxThreadCount(count);
}

}  // namespace
