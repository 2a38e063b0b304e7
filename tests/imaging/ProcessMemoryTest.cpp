#include <gtest/gtest.h>

#include "imaging/ProcessMemory.h"

// The room the process may take is the least the system's accounts leave
// it: the machine's available memory (less what it has mapped and is yet to
// write), the control group's limit, and its own address-space and data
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

struct RoomCase {
    char const* label;
    void (*change)(MemoryAccounts&);
    std::size_t untouched, reserved;
    std::size_t bytes;
    MemoryRoom::Bound bound;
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
}

INSTANTIATE_TEST_SUITE_P(
    Table, Room,
    testing::Values(RoomCase{"Available", [](MemoryAccounts&) {}, 0, 0, 4096 * kMebibyte,
                             MemoryRoom::Bound::kMachine},
                    // Pixels mapped and not yet written take the machine's memory alone.
                    RoomCase{"LessWhatIsYetToBeWritten", [](MemoryAccounts&) {}, 96 * kMebibyte,
                             512 * kMebibyte, 4000 * kMebibyte, MemoryRoom::Bound::kMachine},
                    RoomCase{"TheGroupsLimit",
                             [](MemoryAccounts& a) {
                                 a.groupMax = "3221225472\n";
                                 a.groupCurrent = "1073741824\n";
                             },
                             0, 0, 2048 * kMebibyte, MemoryRoom::Bound::kMachine},
                    RoomCase{"NoGroupLimit",
                             [](MemoryAccounts& a) {
                                 a.groupMax = "max\n";
                                 a.groupCurrent = "1073741824\n";
                             },
                             0, 0, 4096 * kMebibyte, MemoryRoom::Bound::kMachine},
                    RoomCase{"TheAddressSpaceLimit",
                             [](MemoryAccounts& a) { a.addressSpaceLimit = 2048 * kMebibyte; },
                             96 * kMebibyte, 256 * kMebibyte, 1280 * kMebibyte,
                             MemoryRoom::Bound::kAddressSpace},
                    RoomCase{"TheDataLimit",
                             [](MemoryAccounts& a) { a.dataLimit = 1024 * kMebibyte; }, 0, 0,
                             768 * kMebibyte, MemoryRoom::Bound::kData},
                    RoomCase{"ALimitAlreadyReached",
                             [](MemoryAccounts& a) { a.addressSpaceLimit = 256 * kMebibyte; }, 0, 0,
                             0, MemoryRoom::Bound::kAddressSpace}),
    [](testing::TestParamInfo<RoomCase> const& info) { return info.param.label; });

TEST(Room, IsUnknownWithoutAccounts) {
    EXPECT_FALSE(MemoryRoomIn(MemoryAccounts{}));
}

// This process's own accounts can be read, and leave it no more than the
// machine has.
TEST(Room, OfThisProcessIsWithinTheMachinesMemory) {
    MemoryAccounts const accounts = MemoryAccounts::OfThisProcess();
    if (accounts.meminfo.empty()) GTEST_SKIP() << "no /proc/meminfo";
    std::optional<MemoryRoom> const room = MemoryTheProcessMayTake();
    ASSERT_TRUE(room);
    EXPECT_GT(room->bytes, 0u);
    MemoryAccounts machineOnly;
    machineOnly.meminfo = accounts.meminfo;
    EXPECT_LE(room->bytes, MemoryRoomIn(machineOnly)->bytes + 64 * kMebibyte);
}

}  // namespace
