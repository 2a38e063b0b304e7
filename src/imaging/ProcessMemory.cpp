#include "imaging/ProcessMemory.h"

#include <sys/resource.h>

#include <QThreadPool>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
std::optional<std::size_t> BytesOf(std::string const& text) {
    char const* start = text.c_str();
    char* end = nullptr;
    unsigned long long const bytes = std::strtoull(start, &end, 10);
    if (end == start) return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

// The control group (version 2) the process runs in, as a folder of the
// group's files.
std::string GroupFolder() {
    std::string const groups = FileText("/proc/self/cgroup");
    std::size_t const at = ("\n" + groups).find("\n0::");
    if (at == std::string::npos) return {};
    std::size_t const start = at + 3;
    std::size_t const end = groups.find('\n', start);
    std::string path = groups.substr(start, end == std::string::npos ? end : end - start);
    if (path == "/") path.clear();
    return "/sys/fs/cgroup" + path + "/";
}

std::optional<std::size_t> Limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

void Bound(std::optional<MemoryRoom>& room, std::size_t bytes, MemoryRoom::Bound bound) {
    if (!room || bytes < room->bytes) room = MemoryRoom{bytes, bound};
}

}  // namespace

MemoryAccounts MemoryAccounts::OfThisProcess() {
    MemoryAccounts accounts;
    accounts.meminfo = FileText("/proc/meminfo");
    std::string const group = GroupFolder();
    if (!group.empty()) {
        accounts.groupMax = FileText(group + "memory.max");
        accounts.groupCurrent = FileText(group + "memory.current");
    }
    accounts.status = FileText("/proc/self/status");
    accounts.addressSpaceLimit = Limit(RLIMIT_AS);
    accounts.dataLimit = Limit(RLIMIT_DATA);
    return accounts;
}

std::optional<MemoryRoom> MemoryRoomIn(MemoryAccounts const& accounts, std::size_t untouched,
                                       std::size_t reserved) {
    std::optional<MemoryRoom> room;
    auto const machine = [&](std::size_t free) {
        Bound(room, free > untouched ? free - untouched : 0, MemoryRoom::Bound::kMachine);
    };
    if (auto const available = KilobytesOf(accounts.meminfo, "MemAvailable")) machine(*available);
    auto const groupMax = BytesOf(accounts.groupMax);
    auto const groupCurrent = BytesOf(accounts.groupCurrent);
    if (groupMax && groupCurrent)
        machine(*groupMax > *groupCurrent ? *groupMax - *groupCurrent : 0);
    auto const leftBy = [&](std::optional<std::size_t> limit, char const* used,
                            MemoryRoom::Bound bound) {
        if (!limit) return;
        std::size_t const mapped = KilobytesOf(accounts.status, used).value_or(0) + reserved;
        Bound(room, *limit > mapped ? *limit - mapped : 0, bound);
    };
    leftBy(accounts.addressSpaceLimit, "VmSize", MemoryRoom::Bound::kAddressSpace);
    leftBy(accounts.dataLimit, "VmData", MemoryRoom::Bound::kData);
    return room;
}

std::optional<MemoryRoom> MemoryTheProcessMayTake(std::size_t untouched, std::size_t reserved) {
    return MemoryRoomIn(MemoryAccounts::OfThisProcess(), untouched, reserved);
}

std::size_t ReservedForThreads(int threads) {
    constexpr std::size_t kArenaAndStack = std::size_t{72} << 20;
    int const pool = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    return static_cast<std::size_t>(std::clamp(threads, 1, pool)) * kArenaAndStack;
}
