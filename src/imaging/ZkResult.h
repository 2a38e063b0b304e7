#pragma once

#include <cstdint>

// How a render, a render task or a cancellable image operation ended.
enum ZkResult : std::int32_t {
    kZkSuccess = 0,
    kZkAborted = 1,
    kZkFailed = -1,
    kZkOutOfMemory = -108,
};

// Folds the results of parallel work: out of memory outweighs failure, which
// outweighs a cancel, which outweighs success.
constexpr ZkResult MostSevere(ZkResult a, ZkResult b) {
    constexpr auto rank = [](ZkResult r) {
        switch (r) {
            case kZkOutOfMemory:
                return 3;
            case kZkFailed:
                return 2;
            case kZkAborted:
                return 1;
            case kZkSuccess:
                return 0;
        }
        return 2;
    };
    return rank(a) >= rank(b) ? a : b;
}
