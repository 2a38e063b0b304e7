#include "imaging/budget/ProcessMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

std::string FileText(std::string const& path) {
    std::ifstream file(path);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The value of a "Name:   123 kB" line, in bytes.
std::optional<std::size_t> KilobytesOf(std::string const& text, std::string const& name) {
    std::string const key = "\n" + name + ":";
    std::size_t at = ("\n" + text).find(key);
    if (at == std::string::npos) return std::nullopt;
    char const* start = text.c_str() + at + name.size() + 1;
    char* end = nullptr;
    unsigned long long const kilobytes = std::strtoull(start, &end, 10);
    if (end == start) return std::nullopt;
    return static_cast<std::size_t>(kilobytes) * 1024;
}

// A count of bytes as a file of the control group holds it ("max": none).
std::optional<std::size_t> BytesOf(char const* start) {
    char* end = nullptr;
    unsigned long long const bytes = std::strtoull(start, &end, 10);
    if (end == start) return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

std::optional<std::size_t> BytesOf(std::string const& text) {
    return BytesOf(text.c_str());
}

// The value of a "name 123" line of a control group's memory.stat; 0 where
// it has none.
std::size_t CounterOf(std::string const& stat, std::string const& name) {
    std::size_t const at = ("\n" + stat).find("\n" + name + " ");
    if (at == std::string::npos) return 0;
    return BytesOf(stat.c_str() + at + name.size() + 1).value_or(0);
}

// What the group's limit leaves it, and that limit; none where it has none.
std::optional<std::pair<std::size_t, std::size_t>> GroupRoom(GroupMemory const& group) {
    std::optional<std::size_t> limit = BytesOf(group.max);
    // Past its high mark the group is held back and made to give memory
    // back: no render should count on going there.
    if (auto const high = BytesOf(group.high); high && (!limit || *high < *limit)) limit = high;
    std::optional<std::size_t> const current = BytesOf(group.current);
    if (!limit || !current) return std::nullopt;
    // The page cache its reads charged to it, which the kernel takes back
    // before it refuses the group memory; pages yet to be written out wait
    // for the disc, and are left out.
    std::size_t const file =
        CounterOf(group.stat, "active_file") + CounterOf(group.stat, "inactive_file");
    std::size_t const unwritten =
        CounterOf(group.stat, "file_dirty") + CounterOf(group.stat, "file_writeback");
    std::size_t const reclaimable = std::min(file > unwritten ? file - unwritten : 0, *current);
    std::size_t const held = *current - reclaimable;
    return std::pair{*limit > held ? *limit - held : 0, *limit};
}

std::optional<std::size_t> Limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

void Bound(std::optional<MemoryRoom>& room, MemoryRoom const& bound) {
    if (!room || bound.bytes < room->bytes) room = bound;
}

// For benchmarks of programs side by side on a small machine: where
// VELMO_BENCH_MACHINE_BYTES is set, the machine has that much memory
// available to the processes of this one's group (a benchmark's script and
// what it starts), less what they hold (their resident memory but files'),
// whatever else runs on it.
std::string AsBenchmarksMachine(std::string meminfo) {
    char const* const machine = std::getenv("VELMO_BENCH_MACHINE_BYTES");
    if (!machine) return meminfo;
    std::size_t held = 0;
    pid_t const group = ::getpgrp();
    std::size_t const page = std::size_t(::sysconf(_SC_PAGESIZE));
    for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
        std::string const pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string const stat = FileText("/proc/" + pid + "/stat");
        std::size_t const named = stat.rfind(')');
        if (named == std::string::npos) continue;
        std::istringstream fields(stat.substr(named + 1));
        std::string state;
        long parent = 0, pgrp = 0;
        if (!(fields >> state >> parent >> pgrp) || pgrp != group) continue;
        std::istringstream statm(FileText("/proc/" + pid + "/statm"));
        std::size_t size = 0, resident = 0, shared = 0;
        if (statm >> size >> resident >> shared)
            held += (resident - std::min(resident, shared)) * page;
    }
    std::size_t const small = std::strtoull(machine, nullptr, 10);
    return "MemAvailable: " + std::to_string((small - std::min(small, held)) / 1024) + " kB\n";
}

}  // namespace

std::vector<GroupMemory> GroupMemoryOf(std::string const& membership, std::string const& mount) {
    std::size_t const at = ("\n" + membership).find("\n0::");
    if (at == std::string::npos) return {};
    std::size_t const start = at + 3;
    std::size_t const end = membership.find('\n', start);
    std::string path = membership.substr(start, end == std::string::npos ? end : end - start);
    // A group outside this view of the hierarchy cannot be read.
    if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos) return {};
    std::vector<GroupMemory> groups;
    for (;;) {
        std::string const folder = mount + (path == "/" ? std::string() : path) + "/";
        groups.push_back({FileText(folder + "memory.max"), FileText(folder + "memory.high"),
                          FileText(folder + "memory.current"), FileText(folder + "memory.stat")});
        if (path == "/") return groups;
        path.erase(std::max<std::size_t>(path.rfind('/'), 1));
    }
}

MemoryAccounts MemoryAccounts::OfThisProcess() {
    MemoryAccounts accounts;
    accounts.meminfo = AsBenchmarksMachine(FileText("/proc/meminfo"));
    accounts.groups = GroupMemoryOf(FileText("/proc/self/cgroup"));
    accounts.status = FileText("/proc/self/status");
    accounts.addressSpaceLimit = Limit(RLIMIT_AS);
    accounts.dataLimit = Limit(RLIMIT_DATA);
    return accounts;
}

std::optional<MemoryRoom> MemoryRoomIn(MemoryAccounts const& accounts, std::size_t untouched,
                                       std::size_t reserved) {
    std::optional<MemoryRoom> room;
    auto const lessUntouched = [untouched](std::size_t free) {
        return free > untouched ? free - untouched : 0;
    };
    if (auto const available = KilobytesOf(accounts.meminfo, "MemAvailable")) {
        Bound(room, {lessUntouched(*available), MemoryRoom::Bound::kMachine});
    }
    for (GroupMemory const& group : accounts.groups) {
        if (auto const left = GroupRoom(group)) {
            Bound(room, {lessUntouched(left->first), MemoryRoom::Bound::kGroup, left->second});
        }
    }
    auto const leftBy = [&](std::optional<std::size_t> limit, char const* used,
                            MemoryRoom::Bound bound) {
        if (!limit) return;
        std::size_t const mapped = KilobytesOf(accounts.status, used).value_or(0) + reserved;
        Bound(room, {*limit > mapped ? *limit - mapped : 0, bound, 0, mapped, *limit});
    };
    leftBy(accounts.addressSpaceLimit, "VmSize", MemoryRoom::Bound::kAddressSpace);
    leftBy(accounts.dataLimit, "VmData", MemoryRoom::Bound::kData);
    return room;
}
