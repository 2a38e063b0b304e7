#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace test_support {

// What the process has mapped now (VmSize), in bytes: the figure an
// address-space limit is held against.
inline std::size_t AddressSpaceMapped() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

}  // namespace test_support
